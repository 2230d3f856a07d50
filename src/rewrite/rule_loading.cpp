/*
 * Turns a rule file into a rule base with a reason when it is unusable, and words the notice about
 * ignored lines.
 */
#include "rewrite/rule_loading.h"

namespace quorvane::rewrite {

RuleBase LoadRules(const std::filesystem::path& path, std::string* reason) {
    RuleBase rules;
    reason->clear();
    // A fresh base goes back, so nothing a failed load left in `rules` reaches the caller.
    if (!rules.Load(path, reason)) return RuleBase{};
    if (rules.empty()) *reason = kNoRulesReason;
    return rules;
}

std::string IgnoredLinesNotice(const RuleBase& rules, const std::filesystem::path& path) {
    const std::size_t n = rules.ignored_lines();
    if (n == 0) return "";
    return std::to_string(n) + (n == 1 ? " line" : " lines") + " of the rule file '" +
           path.string() +
           (n == 1 ? "' holds a NUL byte and is ignored" : "' hold a NUL byte and are ignored");
}

}  // namespace quorvane::rewrite
