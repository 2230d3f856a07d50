/*
 * Links the rule file to the site build: the file becomes rules, an engine and perhaps a failure,
 * and the engine with the settings' dressing becomes the callback that rewrites a body.
 */
#include "rewrite/site_rewriting.h"

#include "kit/program_folder.h"
#include "rewrite/rule_loading.h"

namespace quorvane::rewrite {

std::filesystem::path RuleFile(const std::filesystem::path& program_folder) {
    return program_folder / kit::kRuleFileName;
}

std::filesystem::path SuggestionFile(const std::filesystem::path& program_folder) {
    return program_folder / kit::kSuggestionFileName;
}

LoadedRules LoadRulesAndEngine(const std::filesystem::path& rule_file) {
    LoadedRules loaded;
    std::string reason;
    loaded.rules = LoadRules(rule_file, &reason);
    if (!reason.empty()) loaded.failure = {site::kLoadRulesStep, rule_file.string(), reason};
    // Runs after a failure too, over an empty base, so callers must check `failure`, not `engine`.
    loaded.engine = std::make_shared<const RewriteEngine>(loaded.rules);
    return loaded;
}

RewriteOptions DressingOf(const site::SiteSettings& settings) {
    return {.keep_capitals = settings.keep_capitals, .keep_original = settings.keep_original};
}

std::unique_ptr<site::BodyRewriter> BodyRewriterOf(std::shared_ptr<const RewriteEngine> engine,
                                                   const site::SiteSettings& settings) {
    if (!settings.rewrite_articles) return nullptr;
    // The callback holds its own share of the engine and its own dressing, so neither the caller's
    // pointer nor `settings` need outlive this call.
    return site::MakeBodyRewriter([engine = std::move(engine), dressing = DressingOf(settings)](
                                      const std::string& body, kit::Random& random) {
        return engine->RewriteAndSpin(body, random, dressing);
    });
}

}  // namespace quorvane::rewrite
