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
#include <memory>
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
        std::string group;           // RuleWithoutTerm, blanks written as "%%"
        std::string restored_group;  // the same after the last pass
    };
    // What a token that follows a blank can start: the first term (in the
    // loop's order) that is exactly the token, and the terms with a boundary
    // character whose first token it is.
    struct TokenEntry {
        std::int64_t single = -1;    // a term index
        std::int64_t long_list = -1;  // an index into long_terms_
    };
    // A hash table from a token to its entry, with the tokens in one pool.
    class TokenTable {
    public:
        TokenEntry* FindOrAdd(std::string_view key);
        const TokenEntry* Find(std::string_view key, std::uint64_t hash) const;
        static std::uint64_t Hash(std::string_view key);

    private:
        struct Slot {
            std::uint64_t hash = 0;  // 0: free
            std::uint32_t offset = 0;
            std::uint32_t length = 0;
            TokenEntry entry;
        };
        void Grow();
        std::vector<Slot> slots_;
        std::string pool_;
        std::size_t used_ = 0;
    };
    // A term that holds a boundary character: it can match only where the
    // text's token after the blank equals its first token.
    struct LongTerm {
        std::int64_t term;
        std::string text;
    };

    std::vector<Term> terms_;
    TokenTable tokens_;
    std::vector<std::vector<LongTerm>> long_terms_;
};

// Rewrites and spins article bodies for the site build with one engine.
class RuleBodyRewriter : public site::BodyRewriter {
public:
    explicit RuleBodyRewriter(std::shared_ptr<const RewriteEngine> engine) : engine_(std::move(engine)) {}
    std::string RewriteAndSpin(const std::string& body, kit::Random& random) override;

private:
    std::shared_ptr<const RewriteEngine> engine_;
};

}  // namespace quorvane::rewrite
