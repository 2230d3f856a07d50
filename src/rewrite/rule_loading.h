#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "rewrite/rule_base.h"
#include "site/site_pages.h"

namespace quorvane::app {

// Loads the rule file at `path`. A file that cannot be read or holds no rule
// gives an empty base and a note saying so in `note` (otherwise "").
rewrite::RuleBase LoadRules(const std::filesystem::path& path, std::string* note);

// The body rewriter of a build, over the rules at `path`.
std::unique_ptr<site::BodyRewriter> LoadBodyRewriter(const std::filesystem::path& path,
                                                     std::string* note);

}  // namespace quorvane::app
