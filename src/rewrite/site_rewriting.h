#pragma once
// The one owner of the rule file and the engine that the front ends (the
// command line, the main window, the Quick Rewriter) rewrite with: where the
// rule file is, how the engine is made from it, and the body rewriter a
// build gets. The site build itself never sees the engine.

#include <filesystem>
#include <memory>
#include <string>

#include "rewrite/engine.h"
#include "rewrite/rule_base.h"
#include "site/build.h"
#include "site/settings.h"

namespace quorvane::rewrite {

// The rule file of the program folder `program_folder`.
std::filesystem::path RuleFile(const std::filesystem::path& program_folder);
// The suggestion table of the program folder `program_folder`.
std::filesystem::path SuggestionFile(const std::filesystem::path& program_folder);

// The rules of a rule file and the engine over them, indexed once.
struct LoadedRules {
    RuleBase rules;
    std::shared_ptr<const RewriteEngine> engine;  // over `rules`; never null
    // The step "load rules" with the file and the reason when the file
    // cannot be used for rewriting (it cannot be read or holds no rule);
    // step "" when it can.
    site::BuildFailure failure;
};
LoadedRules LoadRulesAndEngine(const std::filesystem::path& rule_file);

// The dressing that `settings` ask of the rewrite.
RewriteOptions DressingOf(const site::SiteSettings& settings);

// The body rewriter of a build with `settings` over `engine`: nullptr unless
// the settings ask for rewritten articles.
std::unique_ptr<site::BodyRewriter> BodyRewriterOf(std::shared_ptr<const RewriteEngine> engine,
                                                   const site::SiteSettings& settings);

}  // namespace quorvane::rewrite
