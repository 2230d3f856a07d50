#pragma once
// The rewriting loop exactly as it is described: every rule in file order,
// every term in line order, every boundary character in turn, each a search
// of the lower-cased text and a case-insensitive replace-all. Slow; kept here
// to check the fast engine against.

#include <string_view>

#include "rewrite/engine.h"
#include "rewrite/rule_base.h"

namespace quorvane::testing {

// Dresses each group as the engine does (dressing.h), deciding for itself
// which occurrence begins a sentence or is written in capitals.
rewrite::RewriteResult LiteralRewrite(const rewrite::RuleBase& rules, std::string_view spun_text,
                                      const rewrite::RewriteOptions& options = {});

}  // namespace quorvane::testing
