#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "rewrite/rule_base.h"
#include "site/build.h"
#include "site/site_pages.h"

namespace quorvane::app {

// Loads the rule file at `path`. A file that cannot be read or holds no rule
// gives an empty base and the failed step in `failure` (otherwise a failure
// with an empty step).
rewrite::RuleBase LoadRules(const std::filesystem::path& path, site::BuildFailure* failure);

// The body rewriter of a build, over the rules at `path`.
std::unique_ptr<site::BodyRewriter> LoadBodyRewriter(const std::filesystem::path& path,
                                                     site::BuildFailure* failure);

}  // namespace quorvane::app
