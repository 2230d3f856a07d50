// How the engine indexes a rule base: every term into a trie of tokens,
// whose rows become the two token indexes, and every group into the group
// table, in room worked out from the rule lines before they are read.

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "kit/huge_pages.h"
#include "kit/unicode.h"
#include "rewrite/engine.h"
#include "rewrite/packing.h"

namespace quorvane::rewrite {

namespace {

// Room enough for the tables that indexing a rule base fills, worked out
// from its lines before they are read: the tables then never move as they
// grow, which would touch their memory twice. Each figure is an upper bound;
// the room that goes unused is never touched.
struct TableRoom {
    std::size_t tokens = 0;       // rows of the trie
    std::size_t group_bytes = 0;  // the group table
    // Whether the braces of every line pair up, every "}" closing a "{" of
    // its line. A group has its line's braces (terms hold none), so then
    // every group pairs its own.
    bool braces_paired = true;
};

TableRoom RoomFor(const RuleBase& rules) {
    TableRoom room;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::string_view rule = rules.line(i);
        // Counts only, so that the loop takes the bytes many at a time.
        std::size_t bars = 0;
        std::size_t boundaries = 0;
        std::size_t apostrophes = 0;
        std::size_t opens = 0;
        std::size_t closes = 0;
        for (const char c : rule) {
            bars += c == '|';
            boundaries += (c == kBoundaries[0]) + (c == kBoundaries[1]) + (c == kBoundaries[2]) +
                          (c == kBoundaries[3]);
            apostrophes += c == '\'';
            opens += c == '{';
            closes += c == '}';
        }
        // A plain line, "{" first and "}" last and none between, pairs its
        // braces; any other is followed brace by brace.
        const bool plain_braces =
            opens == 0 || (opens == 1 && rule.front() == '{' && rule.back() == '}');
        if (opens != closes || !plain_braces) {
            std::size_t open = 0;
            for (const char c : rule) {
                if (c == '{') ++open;
                if (c == '}' && open-- == 0) room.braces_paired = false;
            }
            if (open != 0) room.braces_paired = false;
        }
        const std::size_t terms = bars + 1;
        // A line with a "'" is applied twice, the second time with U+2019,
        // which takes three bytes.
        const std::size_t copies = apostrophes == 0 ? 1 : 2;
        const std::size_t length = rule.size() + 2 * apostrophes;
        room.tokens += copies * (terms + boundaries);
        // A written-out group: its lengths, then its restored text (the
        // other terms, about the line) and its protected text (as long, and
        // a byte more per blank). A shared group: its lengths and header,
        // and two cuts per term at most.
        const std::size_t per_term = terms <= GroupTable::kWrittenOutTerms
                                         ? 4 + 2 * (length + 1) + boundaries
                                         : 8 + 8 + 2 * 16;
        room.group_bytes += copies * terms * per_term;
    }
    return room;
}

// Hands the memory of the tables freed so far back to the system: the
// allocator keeps freed blocks of up to 32 MB for later use, and those of a
// large rule base would otherwise stay with the engine. A small base is left
// alone: its next tables would only take the memory back, page by page.
void GiveBackFreedMemory(const TableRoom& room) {
#ifdef __GLIBC__
    if (room.tokens > TokenIndex::kManyTokens) ::malloc_trim(0);
#else
    (void)room;
#endif
}

// The trie of the terms' tokens as it is built: rows numbered in the order
// they are first reached, each known by its context (whether it is a first
// token, or the row it is reached from and the boundary character between)
// and its token. Each row is held as its entry in the token index it will go
// to; the indexes are then made in the rows' own room (TokenIndex::Build), so
// that no row is ever held twice. Rows are found again through an
// open-addressed table of row numbers. A row costs its entry and two or
// three slots while the rules are read, its entry and an eighth more after.
class TrieBuilder {
public:
    // Room for `rows` rows (TableRoom), and for the first tokens' index made
    // in their room.
    explicit TrieBuilder(std::size_t rows) {
        std::size_t slots = 1024;
        while (slots < 2 * rows) slots *= 2;
        try {
            rows_.reserve(rows + rows / 8 + 1);
            slots_.reserve(slots);
        } catch (const std::bad_alloc&) {
            // Room is only asked for: the tables grow as they must.
        }
        slots_.assign(slots, kEmpty);
    }

    // The row at the end of `term` (lower case), adding rows as needed.
    std::uint32_t AddTerm(std::string_view term) {
        bool first = true;
        std::uint32_t context = 0;
        std::size_t from = 0;
        for (;;) {
            std::size_t cut = from;
            while (cut < term.size() && !IsBoundary(term[cut])) ++cut;
            const std::uint32_t row = RowOf(first, context, term.substr(from, cut - from));
            if (cut == term.size()) return row;
            rows_[row].row = row;
            first = false;
            context = ContextOf(row, PlaceOf(term[cut]));
            from = cut + 1;
        }
    }

    // The group of the first term (in the loop's order) that ends at `row`;
    // false when the row has one already, as the later terms there can never
    // take anything the first left (invariant 4).
    bool HasGroup(std::uint32_t row) const { return rows_[row].group != TokenIndex::kNoGroup; }
    void SetGroup(std::uint32_t row, std::uint32_t group) { rows_[row].group = group; }

    // Fills the two indexes: first tokens, and tokens after a context. The
    // further tokens are taken out of the rows, and the first tokens' index
    // is made where the rows stood.
    void Build(TokenIndex* first, TokenIndex* next) && {
        Slots().swap(slots_);
        std::size_t first_count = 0;
        for (std::size_t row = 0; row < rows_.size(); ++row) first_count += first_[row] ? 1 : 0;
        TokenIndex::Entries next_rows;
        next_rows.reserve(rows_.size() - first_count + (rows_.size() - first_count) / 8 + 1);
        TokenIndex::LongTexts first_long;
        TokenIndex::LongTexts next_long;
        std::size_t kept = 0;
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            const auto it =
                long_.empty() ? long_.end() : long_.find(static_cast<std::uint32_t>(row));
            if (first_[row]) {
                if (it != long_.end())
                    first_long.emplace_back(static_cast<std::uint32_t>(kept), std::move(it->second));
                rows_[kept++] = rows_[row];
            } else {
                if (it != long_.end()) {
                    next_long.emplace_back(static_cast<std::uint32_t>(next_rows.size()),
                                           std::move(it->second));
                }
                next_rows.push_back(rows_[row]);
            }
        }
        rows_.resize(kept);
        std::vector<bool>().swap(first_);
        std::unordered_map<std::uint32_t, std::string>().swap(long_);
        next->Build(std::move(next_rows), std::move(next_long));
        first->Build(std::move(rows_), std::move(first_long));
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    // A hash of a row's key; first tokens and further ones apart.
    std::uint64_t Hash(bool first, const TokenIndex::Entry& key, const char* text) const {
        return token_hash::HashOf(key.head, key.tail, key.context, text, key.length,
                                  first ? 0x5BD1E9955BD1E995ull : 0);
    }
    std::uint64_t HashOfRow(std::uint32_t row) const {
        const auto it = long_.find(row);
        return Hash(first_[row], rows_[row], it == long_.end() ? nullptr : it->second.data());
    }

    std::uint32_t RowOf(bool first, std::uint32_t context, std::string_view token) {
        if (2 * (rows_.size() + 1) > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        const TokenIndex::Entry key =
            TokenIndex::EntryFor(context, token, TokenIndex::kNoGroup, TokenIndex::kNoRow);
        const std::uint64_t hash = Hash(first, key, token.data());
        for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
            const std::uint32_t slot = slots_[s];
            if (slot == kEmpty) {
                if (rows_.size() >= kMaxRows)
                    throw std::length_error("rule base: more than 1,073,741,824 rows of tokens");
                const auto row = static_cast<std::uint32_t>(rows_.size());
                slots_[s] = row;
                rows_.push_back(key);
                first_.push_back(first);
                if (token.size() > 16) long_.emplace(row, std::string(token));
                return row;
            }
            const TokenIndex::Entry& r = rows_[slot];
            if (r.head != key.head || r.tail != key.tail || r.length != key.length ||
                r.context != key.context || first_[slot] != first)
                continue;
            if (token.size() <= 16 || long_.at(slot) == token) return slot;
        }
    }

    // Twice the slots, each row placed again: the table stays at most half full.
    void Grow() {
        const std::size_t slots = 2 * slots_.size();
        Slots().swap(slots_);
        slots_.reserve(slots);
        slots_.assign(slots, kEmpty);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t row = 0; row < rows_.size(); ++row) {
            std::size_t s = HashOfRow(row) & mask;
            while (slots_[s] != kEmpty) s = (s + 1) & mask;
            slots_[s] = row;
        }
    }

    TokenIndex::Entries rows_;  // each row as its index entry
    std::vector<bool> first_;              // per row, whether it is a first token
    std::unordered_map<std::uint32_t, std::string> long_;  // rows of more than 16 bytes
    using Slots = kit::HugeVector<std::uint32_t>;
    Slots slots_;  // row numbers, kEmpty where none
};

}  // namespace

RewriteEngine::RewriteEngine(const RuleBase& rules) { Index(rules, nullptr); }

RewriteEngine::RewriteEngine(RuleBase&& rules) { Index(rules, &rules); }

void RewriteEngine::Index(const RuleBase& rules, RuleBase* let_go) {
    // Every term, in rule order then line order (invariant 4). A term with a
    // capital letter never matches the lower-cased text, and a term that ends
    // at a row that has a group already never takes anything: neither needs a
    // group.
    const TableRoom room = RoomFor(rules);
    groups_pair_braces_ = room.braces_paired;
    groups_.Reserve(room.group_bytes);
    TrieBuilder trie(room.tokens);
    std::vector<std::string_view> plain;
    auto read = [&](std::string_view rule) {
        if (GroupTable::TakesPlain(rule) && PlainRuleTerms(rule, &plain)) {
            for (std::size_t k = 0; k < plain.size(); ++k) {
                const std::string_view term = plain[k];
                if (std::any_of(term.begin(), term.end(),
                                [](char c) { return c >= 'A' && c <= 'Z'; }))
                    continue;
                const std::uint32_t row = trie.AddTerm(term);
                if (!trie.HasGroup(row)) trie.SetGroup(row, groups_.AddPlain(plain, k));
            }
            return;
        }
        const std::vector<std::string> terms = SplitRuleIntoTerms(rule);
        if (terms.empty()) return;
        RuleCutter cutter(rule);
        for (const std::string& term : terms) {
            if (kit::LowerCase(term) != term) continue;
            const std::uint32_t row = trie.AddTerm(term);
            if (!trie.HasGroup(row)) trie.SetGroup(row, groups_.Add(cutter, term));
        }
    };
    // Nothing made of a line points into it: the text of the lines read is
    // given back as the reading goes on.
    ForEachAppliedRule(rules, read, [&](std::size_t i) {
        if (let_go != nullptr) let_go->GiveBackLinesBefore(i + 1);
    });
    groups_.Finish();
    // The rows hold their tokens' bytes: the rules are not needed any more.
    // Moved out, not assigned an empty base: assigning keeps a string's
    // buffer, and the rule file's text would stay as long as the engine.
    if (let_go != nullptr) RuleBase gone(std::move(*let_go));
    GiveBackFreedMemory(room);
    std::move(trie).Build(&first_tokens_, &next_tokens_);
    GiveBackFreedMemory(room);
}

}  // namespace quorvane::rewrite
