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
    // form a trie of tokens: a node is a row of tokens.
    struct Node {
        std::int64_t term = -1;  // the first term (in the loop's order) that is this row
        bool longer = false;     // some term continues this row
    };
    // An open-addressing hash table from (context, token) to a node, where
    // the context is the row before the token and the boundary character
    // between. A slot holds the token's first eight bytes, so that most
    // look-ups read nothing else.
    class TokenTable {
    public:
        // The node of the token, added as `next` if new.
        std::uint32_t FindOrAdd(std::uint32_t context, std::string_view key, std::uint32_t next);
        // kNone when absent. `key` may be read up to eight bytes past its end.
        std::uint32_t Find(std::uint32_t context, const char* key, std::size_t length) const;
        // Every token with its node.
        std::vector<std::pair<std::string, std::uint32_t>> Tokens() const;
        static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    private:
        struct Slot {
            std::uint64_t head = 0;  // the first eight bytes, zero-padded
            std::uint32_t length = 0;  // cut to 32 bits; long_keys_ holds all of it
            std::uint32_t context = 0;
            std::uint32_t node = kNone;
            std::uint32_t rest = 0;  // an index into long_keys_ for tokens of more than eight bytes
        };
        std::size_t SlotOf(std::uint32_t context, std::uint64_t head, const char* key, std::size_t length) const;
        void Grow();
        std::vector<Slot> slots_;
        std::vector<std::string> long_keys_;
        std::size_t used_ = 0;
    };

    // Per term: " " + RuleWithoutTerm as the last pass leaves it, one after
    // the other in `groups_` (followed by padding the output may read), and
    // the group with its blanks as "%%" for the rare text that holds "%".
    struct GroupRef {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::string groups_;
    std::vector<GroupRef> group_of_;
    std::vector<std::string> protected_;

    // The first tokens of the terms, the look-up made once per blank of the
    // text. The table is built without collisions for its tokens, so a
    // look-up reads one entry and compares it, with no branch on the outcome.
    class FirstTokenTable {
    public:
        struct Entry {
            std::uint64_t head = 0;  // the first eight bytes, zero-padded
            std::uint64_t tail = 0;  // the last eight bytes of a token of more than eight
            std::int64_t term = -1;  // the first term (in the loop's order) that is the token alone
            std::uint32_t length = kNoLength;  // cut to 32 bits
            std::uint32_t node = TokenTable::kNone;  // the token's node, when some term continues it
        };
        static constexpr std::uint32_t kNoLength = 0xFFFFFFFFu;

        FirstTokenTable();
        // `tokens`: each token once, with its term and node.
        void Build(const std::vector<std::pair<std::string, Entry>>& tokens);
        // The table's parts in plain values, so that a loop that writes
        // text keeps them in registers.
        struct Reader {
            const Entry* entries;
            std::size_t entry_count;
            const std::uint64_t* seeds;
            std::size_t bucket_count;
            std::uint64_t salt;
            const FirstTokenTable* table;
            // The token's entry, or an entry with no term and no node. `key`
            // may be read up to eight bytes past its end.
            const Entry& Find(const char* key, std::size_t length) const;
        };
        Reader Read() const;

    private:
        bool TryBuild(const std::vector<std::pair<std::string, Entry>>& tokens, std::size_t size);
        std::uint64_t salt_ = 0;
        std::vector<std::uint64_t> seeds_;  // per bucket of tokens, what places its tokens
        std::vector<Entry> entries_;
        std::unordered_map<std::size_t, std::string> long_tokens_;  // by entry, tokens of more than sixteen bytes
    };

    FirstTokenTable first_tokens_;
    TokenTable next_tokens_;  // context: node * 4 + boundary
    std::vector<Node> nodes_;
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
