#include "rewrite/rule_loading.h"

#include "rewrite/engine.h"

namespace quorvane::app {

rewrite::RuleBase LoadRules(const std::filesystem::path& path, std::string* note) {
    rewrite::RuleBase rules;
    std::string error;
    note->clear();
    if (!rules.Load(path, &error)) {
        *note = "cannot read the rule file '" + path.string() + "': " + error +
                "; no word is replaced";
    } else if (rules.lstReglas().empty()) {
        *note = "the rule file '" + path.string() + "' holds no rule; no word is replaced";
    }
    return rules;
}

std::unique_ptr<site::BodyRewriter> LoadBodyRewriter(const std::filesystem::path& path,
                                                     std::string* note) {
    return std::make_unique<rewrite::RuleBodyRewriter>(
        std::make_shared<const rewrite::RewriteEngine>(LoadRules(path, note)));
}

}  // namespace quorvane::app
