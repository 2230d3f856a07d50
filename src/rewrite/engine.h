#pragma once
// The rewriting engine: wherever a rule term stands in the text between a
// blank and one of the boundary characters blank, ",", "." or ":", it is
// replaced by the group of the rule's other terms.
//
// The result is exactly that of the plain loop (every rule in file order,
// every term in line order, every boundary character in the order blank, ",",
// ".", ":", each a case-insensitive replace-all over the text, blanks of
// inserted groups protected as "%%" until the end). src/rewrite/README.md
// explains how the engine gets there in one pass over the text, and numbers
// the invariants that the comments cite.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kit/tool_kit.h"
#include "rewrite/dressing.h"
#include "rewrite/group_table.h"
#include "rewrite/rule_base.h"
#include "rewrite/token_index.h"

namespace quorvane::rewrite {

struct ScannedText;

// count_words: runs of letters, digits, apostrophes and full stops.
std::uint64_t count_words(std::string_view text);

struct RewriteResult {
    std::string spintax;
    std::uint64_t replacements = 0;
    std::uint64_t words = 0;
    // "12 Replacements on 340 words."
    std::string Report() const;
};

class RewriteEngine {
public:
    // Indexes the rules once, in time and memory linear in their size; the
    // engine can then rewrite any number of texts. Throws std::length_error
    // for a rule base past the engine's 32-bit numbers (4 GB of groups).
    explicit RewriteEngine(const RuleBase& rules);
    // The same, letting the rules go as soon as they are read, before the
    // token indexes are built: a large rule base is then never held twice.
    explicit RewriteEngine(RuleBase&& rules);

    // Reescribir: spins the text (spintax already in it is resolved first),
    // then rewrites it. A group is dressed to fit its match (dressing.h); in a
    // text that writes its apostrophes only as U+2019, the groups do too.
    RewriteResult Reescribir(std::string_view text, kit::Random& random,
                             const RewriteOptions& options = {}) const;

    // An article body as a build writes it: rewritten into spintax, then
    // spun into one variant with the same generator.
    std::string RewriteAndSpin(const std::string& body, kit::Random& random,
                               const RewriteOptions& options = {}) const;

    // The rewrite of a text that is already spun.
    RewriteResult RewriteSpun(std::string_view text, const RewriteOptions& options = {}) const;

    // The same for a long text, a piece at a time: each piece ends after a
    // line break, and its spintax is handed to `write` as soon as it is made.
    // The pieces, one after the other, are RewriteSpun's spintax; the result
    // holds the counts and no spintax. The pieces are made on two threads, a
    // few ahead of the one handed to `write` (which runs on the calling
    // thread, in order), each in the memory of one made before: a text of
    // any length costs what a few pieces do.
    RewriteResult RewriteSpunInPieces(std::string_view text, const RewriteOptions& options,
                                      const std::function<void(std::string_view)>& write) const;
    // Reescribir for a long text, a piece at a time: spintax already in the
    // text is spun first, then each piece's spintax is handed to `write`, or
    // when `spin` is set, its variant, drawn with `random` as the spin of the
    // whole spintax would draw it. The result holds the counts.
    RewriteResult ReescribirInPieces(std::string_view text, kit::Random& random,
                                     const RewriteOptions& options, bool spin,
                                     const std::function<void(std::string_view)>& write) const;
    // About how long a piece is: the scan and the spintax of one stay in the
    // processor's second-level cache.
    static constexpr std::size_t kPieceBytes = 256 * 1024;

    // Whether every group pairs its own braces, as the groups of every rule
    // line whose braces pair up do. Then a "}" of a group never closes a "{"
    // that stands before it, and the spintax of each piece spins alone as it
    // would in the whole text.
    bool GroupsPairTheirBraces() const { return groups_pair_braces_; }

private:
    // Reads the rules into the tables; lets go of `let_go` (the rules, or
    // null) before the indexes are built.
    void Index(const RuleBase& rules, RuleBase* let_go);
    // The spintax of `text`, scanned into `scan` and written into the memory
    // of `storage`; adds its words and replacements to `counts`.
    std::string Rewrite(std::string_view text, const RewriteOptions& options, ScannedText* scan,
                        std::string storage, RewriteResult* counts) const;

    // The group of every term that can take a match; where a group stands
    // orders its term as the loop does (invariant 4).
    GroupTable groups_;
    // The trie of the terms' tokens (invariant 2): the first tokens (context
    // 0), looked up once per blank of the text, and the further tokens of
    // terms of more than one token.
    TokenIndex first_tokens_;
    TokenIndex next_tokens_;
    bool groups_pair_braces_ = true;
};

}  // namespace quorvane::rewrite
