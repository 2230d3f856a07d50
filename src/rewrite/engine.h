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
// are found in one pass over the lower-cased text, from blank to blank, with
// a trie of the terms' tokens, then taken in the loop's order, each unless it
// overlaps text already taken.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
    // A term is a row of tokens with a boundary character between each two;
    // it matches where the text's tokens after a blank are the same, with the
    // same boundary characters, and a boundary character follows. The terms
    // form a trie of tokens: a row is reached from the row before it (its
    // context) by the boundary character and the next token.
    //
    // A table from (context, token) to what the row is, built once without
    // collisions for its tokens, so that a look-up reads one entry and
    // compares it, with no probing. A filter of one bit per token answers
    // most look-ups that would find nothing before the table is read.
    class TokenIndex {
    public:
        static constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;
        static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;
        static constexpr std::uint32_t kNoLength = 0xFFFFFFFFu;
        // Half a cache line. Rows and places in groups_ are 32-bit numbers
        // here (the engine refuses a rule base that needs more).
        struct Entry {
            std::uint64_t head = 0;     // the first eight bytes, zero-padded
            std::uint64_t tail = 0;     // the last eight bytes of a token of more than eight
            std::uint32_t length = kNoLength;  // cut to 32 bits
            std::uint32_t context = 0;  // the row before, times four, plus the boundary character's place
            std::uint32_t group = kNoGroup;  // of the first term (in the loop's order) that is this row
            std::uint32_t row = kNoRow;  // the row, when some term continues it
        };
        // Where a token would stand, and what its entry there must hold.
        struct Place {
            std::uint64_t head;
            std::uint64_t tail;
            std::size_t at;
        };
        struct Token {
            std::uint32_t context = 0;
            std::string text;
            Entry entry;  // group and row
        };

        TokenIndex();  // empty
        // Each (context, token) once.
        void Build(const std::vector<Token>& tokens);

        // The table's parts in plain values: a loop that writes text through
        // char pointers would otherwise reload them from the table after
        // every write.
        struct Reader {
            const Entry* entries;
            std::size_t entry_count;
            const std::uint16_t* seeds;
            std::size_t bucket_count;
            std::uint64_t salt;
            const TokenIndex* index;
            const std::uint64_t* filter;
            unsigned filter_shift;
            // The token's entry, or an entry with no group and no row. `key`
            // may be read up to eight bytes past its end.
            const Entry& Find(std::uint32_t context, const char* key, std::size_t length) const;
            // Find in two steps: where the token would stand, then its entry
            // there, so that the entry can be fetched ahead.
            Place Locate(std::uint32_t context, const char* key, std::size_t length) const;
            const Entry& At(const Place& place, std::uint32_t context, const char* key, std::size_t length) const;
            // False when the index surely has no such token: one bit of a
            // small filter, for look-ups that mostly find nothing.
            bool MayHold(std::uint32_t context, const char* key, std::size_t length) const;
            // The same as 0 or 1.
            std::uint64_t Bit(std::uint32_t context, const char* key, std::size_t length) const;
        };
        Reader Read() const;

    private:
        // `padded`: each token's text followed by eight zero bytes.
        bool TryBuild(const std::vector<Token>& tokens, const std::vector<std::string>& padded, std::size_t size);
        std::uint64_t salt_ = 0;
        std::vector<std::uint64_t> filter_;  // a bit per token, about one in thirty-two set
        unsigned filter_shift_ = 58;
        std::vector<std::uint16_t> seeds_;  // per bucket of tokens, what places its tokens
        std::vector<Entry> entries_;
        std::unordered_map<std::size_t, std::string> long_tokens_;  // by entry, tokens of more than sixteen bytes
    };

    // Per term, one after the other in the loop's order: the lengths of the
    // next two texts (32 bits each), " " + RuleWithoutTerm as the last pass
    // leaves it, and the group with its blanks as "%%" for the rare text that
    // holds "%". A term is known by where its group stands here, which orders
    // terms as the loop does. Padding at the end lets the output read any
    // group as a fixed block.
    std::string groups_;

    // The first tokens of the terms (context 0), looked up once per blank of
    // the text, and the further tokens of longer terms.
    TokenIndex first_tokens_;
    TokenIndex next_tokens_;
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
