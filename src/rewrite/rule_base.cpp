#include "rewrite/rule_base.h"

#include <algorithm>

#include "kit/file_kit.h"
#include "kit/text_kit.h"
#include "kit/tool_kit.h"
#include "kit/unicode.h"

namespace quorvane::rewrite {

bool RuleBase::Load(const std::filesystem::path& path, std::string* error) {
    lstReglas_.clear();
    ignored_lines_ = 0;
    // The file kit opens only regular files, without waiting on a pipe.
    if (!kit::LoadLinesFile(path, &lstReglas_, error)) return false;
    const auto holds_nul = [](const std::string& line) {
        return line.find('\0') != std::string::npos;
    };
    const auto kept = std::remove_if(lstReglas_.begin(), lstReglas_.end(), holds_nul);
    ignored_lines_ = static_cast<std::size_t>(lstReglas_.end() - kept);
    lstReglas_.erase(kept, lstReglas_.end());
    return true;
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

bool WritesOnlyTypographicApostrophes(std::string_view text) {
    return text.find('\'') == std::string_view::npos &&
           text.find(kTypographicApostrophe) != std::string_view::npos;
}

void WriteApostrophesTypographic(std::string* text) {
    std::size_t at = text->find('\'');
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text->size() + 64);
    std::size_t from = 0;
    for (; at != std::string::npos; at = text->find('\'', from)) {
        out.append(*text, from, at - from).append(kTypographicApostrophe);
        from = at + 1;
    }
    out.append(*text, from);
    *text = std::move(out);
}

}  // namespace quorvane::rewrite
