#include "rewrite/engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kit/huge_pages.h"
#include "kit/spin.h"
#include "kit/unicode.h"
#include "rewrite/overlap.h"
#include "rewrite/packing.h"
#include "rewrite/spintax_writer.h"
#include "rewrite/text_scan.h"

namespace quorvane::rewrite {

std::uint64_t count_words(std::string_view text) {
    // The plain definition, one character at a time; the engine counts in its
    // scan of the text, and the tests hold the two equal.
    std::uint64_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        i += cp.length;
        const bool word = IsWordCharacter(cp.value);
        if (word && !in_word) ++words;
        in_word = word;
    }
    return words;
}

std::string RewriteResult::Report() const {
    return std::to_string(replacements) + " Replacements on " + std::to_string(words) + " words.";
}

namespace {

// Room enough for the tables that indexing a rule base fills, worked out
// from its lines before they are read: the tables then never move as they
// grow, which would touch their memory twice. Each figure is an upper bound;
// the room that goes unused is never touched.
struct TableRoom {
    std::size_t tokens = 0;       // rows of the trie
    std::size_t token_bytes = 0;  // their bytes
    std::size_t group_bytes = 0;  // the group table
};

TableRoom RoomFor(const RuleBase& rules) {
    TableRoom room;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::string_view rule = rules.line(i);
        std::size_t bars = 0;
        std::size_t boundaries = 0;
        std::size_t apostrophes = 0;
        for (const char c : rule) {
            bars += c == '|' ? 1 : 0;
            boundaries += IsBoundary(c) ? 1 : 0;
            apostrophes += c == '\'' ? 1 : 0;
        }
        const std::size_t terms = bars + 1;
        // A line with a "'" is applied twice, the second time with U+2019,
        // which takes three bytes.
        const std::size_t copies = apostrophes == 0 ? 1 : 2;
        const std::size_t length = rule.size() + 2 * apostrophes;
        room.tokens += copies * (terms + boundaries);
        room.token_bytes += copies * length;
        // A written-out group: its lengths, then its restored text (the
        // other terms, about the line) and its protected text (as long, and
        // a byte more per blank). A shared group: its lengths and header,
        // and two cuts per term at most.
        const std::size_t per_term = terms <= GroupTable::kWrittenOutTerms
                                         ? 8 + 2 * (length + 1) + boundaries
                                         : 8 + 8 + 2 * 16;
        room.group_bytes += copies * terms * per_term;
    }
    return room;
}

// The trie of the terms' tokens as it is built: rows numbered in the order
// they are first reached, each known by its parent (the context it is reached
// from) and its token. Rows are found again through an open-addressed table
// of row numbers, each beside a fingerprint of its row's hash so that a probe
// seldom reads a row it does not want; the tokens' bytes are kept one after
// the other. Tens of thousands of rules cost no allocation per token, and a
// million cost a few dozen bytes per term while they are indexed.
class TrieBuilder {
public:
    // Room for `rows` rows of `bytes` bytes of tokens in all (TableRoom).
    TrieBuilder(std::size_t rows, std::size_t bytes) {
        std::size_t slots = 1024;
        while (slots < 2 * rows) slots *= 2;
        try {
            kit::ReserveWithHugePages(&rows_, rows);
            kit::ReserveWithHugePages(&tokens_, bytes + kTail);
            kit::ReserveWithHugePages(&slots_, slots);
        } catch (const std::bad_alloc&) {
            // Room is only asked for: the tables grow as they must.
        }
        slots_.assign(slots, kEmpty);
    }

    // The row at the end of `term` (lower case), adding rows as needed.
    std::uint32_t AddTerm(std::string_view term) {
        std::uint64_t parent = kFirst;
        std::size_t from = 0;
        for (;;) {
            std::size_t cut = from;
            while (cut < term.size() && !IsBoundary(term[cut])) ++cut;
            const std::uint32_t row = RowOf(parent, term.substr(from, cut - from));
            if (cut == term.size()) return row;
            rows_[row].longer = true;
            parent = ParentOf(ContextOf(row, PlaceOf(term[cut])));
            from = cut + 1;
        }
    }

    // The group of the first term (in the loop's order) that ends at `row`;
    // false when the row has one already, as the later terms there can never
    // take anything the first left (invariant 4).
    bool HasGroup(std::uint32_t row) const { return rows_[row].group != TokenIndex::kNoGroup; }
    void SetGroup(std::uint32_t row, std::uint32_t group) { rows_[row].group = group; }

    // Fills the two indexes: first tokens, and tokens after a context. The
    // rows and their table are let go first, so that the indexes are built
    // beside no more than the tokens' bytes.
    void Build(TokenIndex* first, TokenIndex* next) && {
        // The indexes may read eight bytes past the last token.
        tokens_.append(kTail, '\0');
        std::vector<std::uint64_t>().swap(slots_);
        std::vector<TokenIndex::TokenAt> first_tokens;
        std::vector<TokenIndex::TokenAt> next_tokens;
        std::size_t first_count = 0;
        for (const Row& r : rows_) first_count += r.parent == kFirst ? 1 : 0;
        kit::ReserveWithHugePages(&first_tokens, first_count);
        kit::ReserveWithHugePages(&next_tokens, rows_.size() - first_count);
        for (std::uint32_t row = 0; row < rows_.size(); ++row) {
            const Row& r = rows_[row];
            const bool is_first = r.parent == kFirst;
            TokenIndex::TokenAt token{is_first ? 0 : ContextFrom(r.parent), r.token_size,
                                      r.token_at, r.group, TokenIndex::kNoRow};
            if (r.longer) token.row = row;
            (is_first ? first_tokens : next_tokens).push_back(token);
        }
        std::vector<Row>().swap(rows_);
        first->Build(tokens_, first_tokens);
        std::vector<TokenIndex::TokenAt>().swap(first_tokens);
        next->Build(tokens_, next_tokens);
    }

private:
    // A first token has no context; the others are keyed by theirs, one up.
    static constexpr std::uint64_t kFirst = 0;
    static std::uint64_t ParentOf(std::uint32_t context) { return std::uint64_t{context} + 1; }
    static std::uint32_t ContextFrom(std::uint64_t parent) {
        return static_cast<std::uint32_t>(parent - 1);
    }
    // A slot holds a row number in its low half and the top half of the
    // row's hash in its high half.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    static constexpr std::size_t kTail = 8;
    // The token bytes are numbered in 32 bits.
    static constexpr std::size_t kMaxTokenBytes = 0xFFFFFFFFu - kTail;

    struct Row {
        std::uint64_t parent;
        std::uint32_t token_at;  // in tokens_
        std::uint32_t token_size;
        std::uint32_t group = TokenIndex::kNoGroup;
        bool longer = false;  // some term continues past this row
    };

    std::string_view TokenOf(const Row& r) const {
        return std::string_view(tokens_).substr(r.token_at, r.token_size);
    }
    static std::uint64_t Hash(std::uint64_t parent, std::string_view token) {
        return std::hash<std::string_view>{}(token) ^ (parent * 0x9E3779B97F4A7C15ull);
    }
    static std::uint64_t Fingerprint(std::uint64_t hash) { return hash & 0xFFFFFFFF00000000ull; }

    std::uint32_t RowOf(std::uint64_t parent, std::string_view token) {
        if (2 * (rows_.size() + 1) > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        const std::uint64_t hash = Hash(parent, token);
        for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
            const std::uint64_t slot = slots_[s];
            if (slot == kEmpty) {
                if (rows_.size() >= kMaxRows)
                    throw std::length_error("rule base: more than 1,073,741,824 rows of tokens");
                if (tokens_.size() + token.size() > kMaxTokenBytes)
                    throw std::length_error("rule base: its tokens take more than 4 GB");
                const auto row = static_cast<std::uint32_t>(rows_.size());
                slots_[s] = Fingerprint(hash) | row;
                rows_.push_back({parent, static_cast<std::uint32_t>(tokens_.size()),
                                 static_cast<std::uint32_t>(token.size())});
                tokens_.append(token);
                return row;
            }
            if ((slot ^ hash) >> 32 != 0) continue;
            const auto row = static_cast<std::uint32_t>(slot);
            if (rows_[row].parent == parent && TokenOf(rows_[row]) == token) return row;
        }
    }

    // Twice the slots, each row placed again: the table stays at most half full.
    void Grow() {
        const std::size_t slots = 2 * slots_.size();
        std::vector<std::uint64_t>().swap(slots_);
        kit::ReserveWithHugePages(&slots_, slots);
        slots_.assign(slots, kEmpty);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t row = 0; row < rows_.size(); ++row) {
            const std::uint64_t hash = Hash(rows_[row].parent, TokenOf(rows_[row]));
            std::size_t s = hash & mask;
            while (slots_[s] != kEmpty) s = (s + 1) & mask;
            slots_[s] = Fingerprint(hash) | row;
        }
    }

    std::vector<Row> rows_;
    std::string tokens_;                // each token's bytes, then eight bytes at the end
    std::vector<std::uint64_t> slots_;  // rows with fingerprints, kEmpty where none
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
    groups_.Reserve(room.group_bytes);
    TrieBuilder trie(room.tokens, room.token_bytes);
    std::vector<std::string_view> plain;
    ForEachAppliedRule(rules, [&](std::string_view rule) {
        if (PlainRuleTerms(rule, &plain)) {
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
    });
    groups_.Finish();
    // The trie holds its tokens' bytes: the rules are not needed any more.
    if (let_go != nullptr) *let_go = RuleBase();
    std::move(trie).Build(&first_tokens_, &next_tokens_);
}

RewriteResult RewriteEngine::Reescribir(std::string_view text, kit::Random& random,
                                        const RewriteOptions& options) const {
    // A text without braces spins to itself: no copy of it is needed.
    if (text.find('{') == std::string_view::npos) return RewriteSpun(text, options);
    const std::string spun = kit::Spin(text, random);
    return RewriteSpun(spun, options);
}

namespace {

// The text is read a stretch at a time: 16 words of the boundary mask, 1 KB,
// so that the candidates of a stretch fit in a small array and their entries
// can be fetched ahead of their look-ups.
constexpr std::size_t kStretchWords = 16;

// The tokens after a blank that the filter lets through, a field to an
// array: the gathering loop, the hottest of all, then stores each field with
// one plain indexed write.
struct Candidates {
    static constexpr std::size_t kMost = 64 * kStretchWords;
    std::array<std::size_t, kMost> blank;
    std::array<std::size_t, kMost> end;  // the boundary character after the token
    std::array<TokenIndex::Place, kMost> place;
};

// Where the walk over the boundary characters stands between stretches.
struct Walk {
    std::uint64_t after_blank = 0;  // the boundary character before the token is a blank
    std::size_t boundary = 0;       // the boundary character before the token
};

// Step 1: the tokens after a blank in words [w0, w1) of the boundary mask
// that the filter lets through, gathered with no branch on what the words
// are (whether a word of prose begins a term cannot be foretold).
// `data`: the lower-cased text; `boundaries`: its boundary bits. Like every
// step, it takes the scan's parts as plain values, which the calls and
// writes of the loop cannot change.
[[gnu::always_inline]] inline std::size_t GatherCandidates(const char* data,
                                                           const std::uint64_t* boundaries,
                                                           std::size_t w0, std::size_t w1,
                                                           const TokenIndex::Reader& first_tokens,
                                                           Walk& walk, Candidates& candidates) {
    std::size_t found = 0;
    for (std::size_t w = w0; w < w1; ++w) {
        for (std::uint64_t bits = boundaries[w]; bits != 0; bits &= bits - 1) {
            const std::size_t end = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const std::uint64_t token_after_blank = walk.after_blank;
            const std::size_t blank = walk.boundary;
            walk.after_blank = data[end] == ' ' ? 1 : 0;
            walk.boundary = end;
            candidates.blank[found] = blank;
            candidates.end[found] = end;
            found += first_tokens.Bit(0, data + blank + 1, end - blank - 1) & token_after_blank;
        }
    }
    return found;
}

// Step 2: where each candidate would stand in the table, fetched ahead.
[[gnu::always_inline]] inline void LocateCandidates(const char* data,
                                                    const TokenIndex::Reader& first_tokens,
                                                    Candidates& candidates, std::size_t found) {
    for (std::size_t c = 0; c < found; ++c) {
        const std::size_t blank = candidates.blank[c];
        candidates.place[c] =
            first_tokens.Locate(0, data + blank + 1, candidates.end[c] - blank - 1);
        __builtin_prefetch(candidates.place[c].entry);
    }
}

// Step 3: each candidate looked up, and from there down the trie for terms of
// more tokens; every term that ends on the way is a match (invariant 3). A
// term of one token can only be the whole token after the blank.
[[gnu::always_inline]] inline void MatchCandidate(const Candidates& candidates, std::size_t c,
                                                  const char* data, const ScannedText& scan,
                                                  const TokenIndex::Reader& first_tokens,
                                                  const TokenIndex::Reader& next_tokens,
                                                  const char* groups, Components& components) {
    const std::size_t blank = candidates.blank[c];
    std::size_t end = candidates.end[c];
    std::uint64_t place = PlaceOf(data[end]);
    const TokenIndex::Entry* entry =
        &first_tokens.At(candidates.place[c], 0, data + blank + 1, end - blank - 1);
    if (entry->group != TokenIndex::kNoGroup) {
        __builtin_prefetch(groups + entry->group);
        components.Add({PriorityOf(entry->group, place), blank, end + 1}, true);
    }
    while (entry->row != TokenIndex::kNoRow) {
        const std::size_t next = end + 1;
        end = scan.NextBoundary(next);
        if (end == std::string::npos) break;
        const std::uint32_t context = ContextOf(entry->row, place);
        if (!next_tokens.MayHold(context, data + next, end - next)) break;
        entry = &next_tokens.Find(context, data + next, end - next);
        place = PlaceOf(data[end]);
        if (entry->group != TokenIndex::kNoGroup) {
            components.Add({PriorityOf(entry->group, place), blank, end + 1}, false);
        }
    }
}

}  // namespace

// From boundary character to boundary character, a stretch of the text at a
// time: gather the candidates, locate them, match them, then write the
// matches taken so far (step 4); a component still open waits for the next
// stretch (invariant 5).
RewriteResult RewriteEngine::RewriteSpun(std::string_view text,
                                         const RewriteOptions& options) const {
    const ScannedText scan = ScanText(text);
    RewriteResult result;
    result.words = scan.words;

    SpintaxWriter writer(text, scan, groups_, options);
    Components components;
    auto write_taken = [&] {
        const std::span<const Match> taken = components.taken();
        result.replacements += taken.size();
        writer.WriteTaken(taken);
        components.DropTaken();
    };

    const TokenIndex::Reader first_tokens = first_tokens_.Read();
    const TokenIndex::Reader next_tokens = next_tokens_.Read();
    const char* groups = groups_.data();
    const char* data = scan.lower.data();
    const std::uint64_t* boundaries = scan.boundaries.data();
    const std::size_t boundary_words = scan.boundaries.size();
    Candidates candidates;
    Walk walk;
    for (std::size_t w0 = 0; w0 < boundary_words; w0 += kStretchWords) {
        const std::size_t w1 = std::min(w0 + kStretchWords, boundary_words);
        const std::size_t found =
            GatherCandidates(data, boundaries, w0, w1, first_tokens, walk, candidates);
        LocateCandidates(data, first_tokens, candidates, found);
        for (std::size_t c = 0; c < found; ++c) {
            MatchCandidate(candidates, c, data, scan, first_tokens, next_tokens, groups,
                           components);
        }
        write_taken();
    }
    components.Close();
    write_taken();
    result.spintax = writer.Finish();
    if (result.replacements > 0 && WritesOnlyTypographicApostrophes(text)) {
        WriteApostrophesTypographic(&result.spintax);
    }
    return result;
}

std::string RewriteEngine::RewriteAndSpin(const std::string& body, kit::Random& random,
                                          const RewriteOptions& options) const {
    const RewriteResult rewritten = Reescribir(body, random, options);
    return kit::Spin(rewritten.spintax, random);
}

}  // namespace quorvane::rewrite
