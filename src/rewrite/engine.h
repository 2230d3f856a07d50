#pragma once
// The rewriting engine: wherever a rule term stands in the text between a
// blank and one of the boundary characters blank, ",", "." or ":", it is
// replaced by the group of the rule's other terms.
//
// The result is exactly that of the plain loop (every rule in file order,
// every term in line order, every boundary character in the order blank, ",",
// ".", ":", each a case-insensitive replace-all over the text, blanks of
// inserted groups protected as "%%" until the end). Inserted text can never
// match again, so the matches of the original text decide everything: they
// are found in one pass over the lower-cased text with a trie of the terms,
// then taken in the loop's order, each unless it overlaps text already taken.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/tool_kit.h"
#include "rewrite/rule_base.h"
#include "site/site_pages.h"

namespace quorvane::rewrite {

// count_words: runs of letters, digits, apostrophes and full stops.
std::uint64_t count_words(std::string_view text);

// ReplaceAllCounting: TextKit.Replace whose replacement has every blank
// written as "%%", adding one to `count` per replacement.
std::string ReplaceAllCounting(std::string_view text, std::string_view pattern,
                               std::string_view replacement, int mode, std::uint64_t* count);

struct RewriteResult {
    std::string spintax;
    std::uint64_t replacements = 0;
    std::uint64_t words = 0;
    // "12 Replacements on 340 words."
    std::string Report() const;
};

class RewriteEngine {
public:
    // Indexes the rules once; the engine can then rewrite any number of texts.
    explicit RewriteEngine(const RuleBase& rules);

    // Reescribir: spins the text (spintax already in it is resolved first),
    // then rewrites it.
    RewriteResult Reescribir(std::string_view text, kit::Random& random) const;

    // The rewrite of a text that is already spun.
    RewriteResult RewriteSpun(std::string_view text) const;

private:
    struct Term {
        std::string group;  // RuleWithoutTerm, blanks written as "%%"
    };
    struct Node {
        std::uint32_t first_child = 0;
        std::uint32_t child_count = 0;
        std::int64_t term = -1;  // the first term, in rule order, ending here
    };
    std::int64_t ChildOf(std::uint32_t node, unsigned char byte) const;

    std::vector<Term> terms_;
    std::vector<Node> nodes_;  // 0 is the root
    std::vector<unsigned char> labels_;
};

// Rewrites and spins article bodies for the site build with one engine.
class RuleBodyRewriter : public site::BodyRewriter {
public:
    explicit RuleBodyRewriter(const RuleBase& rules) : engine_(rules) {}
    std::string RewriteAndSpin(const std::string& body, kit::Random& random) override;

private:
    RewriteEngine engine_;
};

}  // namespace quorvane::rewrite
