#include "rewrite/engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
        std::size_t bars = 0;
        std::size_t boundaries = 0;
        std::size_t apostrophes = 0;
        std::size_t open = 0;
        for (const char c : rule) {
            bars += c == '|' ? 1 : 0;
            boundaries += IsBoundary(c) ? 1 : 0;
            apostrophes += c == '\'' ? 1 : 0;
            if (c == '{') ++open;
            if (c == '}' && open-- == 0) room.braces_paired = false;
        }
        if (open != 0) room.braces_paired = false;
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
std::string RewriteEngine::Rewrite(std::string_view text, const RewriteOptions& options,
                                   ScannedText* scan_room, std::string storage,
                                   RewriteResult* counts) const {
    ScanText(text, scan_room);
    const ScannedText& scan = *scan_room;

    SpintaxWriter writer(text, scan, groups_, options, std::move(storage));
    Components components;
    // Counted here and added to `counts` at the end: the writer's stores
    // through char pointers could be to *counts, which would then be read and
    // written back around every write of the output (8% of the time on 10 MB).
    std::uint64_t replacements = 0;
    auto write_taken = [&] {
        const std::span<const Match> taken = components.taken();
        replacements += taken.size();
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
    counts->words += scan.words;
    counts->replacements += replacements;
    return writer.Finish();
}

RewriteResult RewriteEngine::RewriteSpun(std::string_view text,
                                         const RewriteOptions& options) const {
    ScannedText scan;
    RewriteResult result;
    result.spintax = Rewrite(text, options, &scan, {}, &result);
    if (result.replacements > 0 && WritesOnlyTypographicApostrophes(text)) {
        WriteApostrophesTypographic(&result.spintax);
    }
    return result;
}

namespace {

// Where the piece of a long text that starts at `from` ends: after the last
// line break in its first kPieceBytes bytes, or after the first line break
// past them; at the text's end when there is none.
std::size_t PieceEnd(std::string_view text, std::size_t from) {
    if (text.size() - from <= RewriteEngine::kPieceBytes) return text.size();
    const std::size_t last = text.substr(from, RewriteEngine::kPieceBytes).rfind('\n');
    if (last != std::string_view::npos) return from + last + 1;
    const std::size_t next = text.find('\n', from + RewriteEngine::kPieceBytes);
    return next == std::string_view::npos ? text.size() : next + 1;
}

}  // namespace

// No match crosses a line break: a term's tokens hold none, and a match
// begins after a blank. What dresses a match looks back only at the few
// bytes before its blank (whether they end a sentence), and the byte before
// every piece but the first is a line break, which neither ends a sentence
// nor closes a quote, as the start of a text does not. So the pieces are
// rewritten as the whole text would be; only whether the text writes its
// apostrophes typographically is a matter of the whole text, asked once.
RewriteResult RewriteEngine::RewriteSpunInPieces(
    std::string_view text, const RewriteOptions& options,
    const std::function<void(std::string_view)>& write) const {
    RewriteResult result;
    ScannedText scan;
    std::string spintax;
    int typographic = -1;  // not asked yet
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = PieceEnd(text, from);
        const std::uint64_t before = result.replacements;
        spintax = Rewrite(text.substr(from, end - from), options, &scan, std::move(spintax),
                          &result);
        if (result.replacements > before) {
            if (typographic < 0) typographic = WritesOnlyTypographicApostrophes(text) ? 1 : 0;
            if (typographic == 1) WriteApostrophesTypographic(&spintax);
        }
        write(spintax);
        from = end;
    }
    return result;
}

std::string RewriteEngine::RewriteAndSpin(const std::string& body, kit::Random& random,
                                          const RewriteOptions& options) const {
    const RewriteResult rewritten = Reescribir(body, random, options);
    return kit::Spin(rewritten.spintax, random);
}

}  // namespace quorvane::rewrite
