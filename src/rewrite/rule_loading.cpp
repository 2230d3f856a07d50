#include "rewrite/rule_loading.h"

namespace quorvane::rewrite {

RuleBase LoadRules(const std::filesystem::path& path, std::string* reason) {
    RuleBase rules;
    reason->clear();
    if (!rules.Load(path, reason)) return RuleBase{};
    if (rules.lstReglas().empty()) *reason = kNoRulesReason;
    return rules;
}

}  // namespace quorvane::rewrite
