#include "support/literal_rewriter.h"

#include "kit/text_kit.h"
#include "kit/unicode.h"

namespace quorvane::testing {
namespace {

// TextKit.Replace whose replacement has every blank written as "%%", adding
// one to `count` per replacement.
std::string ReplaceAllCounting(std::string_view text, std::string_view pattern,
                               std::string_view replacement, int mode, std::uint64_t* count) {
    const std::string r = kit::Replace(replacement, " ", "%%", 1);
    const kit::CompareMode m = mode == 1 ? kit::CompareMode::kIgnoreCase : kit::CompareMode::kExact;
    std::string out;
    std::size_t rest = 0;
    for (;;) {
        const kit::Occurrence hit = kit::Find(text, pattern, m, rest);
        if (hit.begin == std::string_view::npos) break;
        out.append(text.substr(rest, hit.begin - rest));
        out.append(r);
        rest = hit.end;
        ++*count;
    }
    out.append(text.substr(rest));
    return out;
}

}  // namespace

rewrite::RewriteResult LiteralRewrite(const rewrite::RuleBase& rules, std::string_view spun_text) {
    rewrite::RewriteResult result;
    std::uint64_t replacementCount = 0;
    std::string buffer(spun_text);
    result.words = rewrite::count_words(buffer);
    const std::vector<std::string>& lstReglas = rules.lstReglas();
    const std::size_t rule_count = lstReglas.size();
    for (std::size_t i = 0; i < rule_count; ++i) {
        const std::string& rule = lstReglas[i];
        const std::vector<std::string> lstItems = rewrite::SplitRuleIntoTerms(rule);
        for (std::size_t j = 0; j < lstItems.size(); ++j) {
            const std::string& t = lstItems[j];
            for (const char c : {' ', ',', '.', ':'}) {
                const std::string pattern = " " + t + c;
                if (kit::LowerCase(buffer).find(pattern) == std::string::npos) continue;
                const std::string g = rewrite::RuleWithoutTerm(rule, t);
                buffer = ReplaceAllCounting(buffer, pattern, " " + g + c, 1, &replacementCount);
            }
        }
    }
    result.spintax = kit::Replace(buffer, "%%", " ", 1);
    result.replacements = replacementCount;
    return result;
}

}  // namespace quorvane::testing
