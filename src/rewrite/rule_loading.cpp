#include "rewrite/rule_loading.h"

#include "rewrite/engine.h"

namespace quorvane::app {

rewrite::RuleBase LoadRules(const std::filesystem::path& path, site::BuildFailure* failure) {
    rewrite::RuleBase rules;
    std::string error;
    *failure = {};
    if (!rules.Load(path, &error)) {
        *failure = {site::kLoadRulesStep, path.string(), error};
    } else if (rules.lstReglas().empty()) {
        *failure = {site::kLoadRulesStep, path.string(), site::kNoRulesReason};
    }
    return rules;
}

std::unique_ptr<site::BodyRewriter> LoadBodyRewriter(const std::filesystem::path& path,
                                                     site::BuildFailure* failure) {
    return std::make_unique<rewrite::RuleBodyRewriter>(
        std::make_shared<const rewrite::RewriteEngine>(LoadRules(path, failure)));
}

}  // namespace quorvane::app
