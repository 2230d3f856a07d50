#include "rewrite/rule_base.h"

#include "kit/file_kit.h"
#include "kit/text_kit.h"
#include "kit/tool_kit.h"
#include "kit/unicode.h"

namespace quorvane::rewrite {

bool RuleBase::Load(const std::filesystem::path& path, std::string* error) {
    lstReglas_.clear();
    // The file kit opens only regular files, without waiting on a pipe.
    return kit::LoadLinesFile(path, &lstReglas_, error);
}

std::vector<std::string> SplitRuleIntoTerms(std::string_view rule) {
    if (rule.empty() || rule.front() != '{' || rule.back() != '}') return {};
    std::string bare = kit::Replace(rule, "{", "", 1);
    bare = kit::Replace(bare, "}", "", 1);
    return kit::SplitToList(bare, '|');
}

std::string RuleWithoutTerm(std::string_view rule, std::string_view term) {
    const std::string t = kit::LowerCase(term);
    std::string g = kit::Replace(rule, "{" + t + "|", "{", 1);
    g = kit::Replace(g, "|" + t + "|", "|", 1);
    g = kit::Replace(g, "|" + t + "}", "}", 1);
    return g;
}

}  // namespace quorvane::rewrite
