#pragma once
// The rule base of a build or a command, read from the rule file.

#include <filesystem>
#include <string>

#include "rewrite/rule_base.h"

namespace quorvane::rewrite {

// Why a rule file that was read holds nothing to rewrite with.
inline constexpr const char* kNoRulesReason = "it holds no rule";

// Loads the rule file at `path`. When it cannot be used (it cannot be read,
// or it holds no rule) the base is empty and `reason` says why; otherwise
// `reason` is "".
RuleBase LoadRules(const std::filesystem::path& path, std::string* reason);

// "" when `rules`, loaded from `path`, ignored no line; otherwise says how
// many lines it ignored and why.
std::string IgnoredLinesNotice(const RuleBase& rules, const std::filesystem::path& path);

}  // namespace quorvane::rewrite
