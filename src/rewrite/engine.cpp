#include "rewrite/engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <utility>
#include <vector>

#include "kit/spin.h"
#include "kit/unicode.h"
#include "rewrite/overlap.h"
#include "rewrite/packing.h"
#include "rewrite/pieces_in_order.h"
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
// rewritten as the whole text would be, in any order and on either of two
// threads (MakeInOrder); only whether the text writes its apostrophes
// typographically is a matter of the whole text, asked once.
RewriteResult RewriteEngine::RewriteSpunInPieces(
    std::string_view text, const RewriteOptions& options,
    const std::function<void(std::string_view)>& write) const {
    std::vector<std::size_t> ends;
    for (std::size_t from = 0; from < text.size(); from = ends.back())
        ends.push_back(PieceEnd(text, from));
    struct Piece {
        std::string spintax;
        RewriteResult counts;
    };
    std::array<ScannedText, 2> scans;  // one for each thread
    RewriteResult result;
    int typographic = -1;  // not asked yet
    MakeInOrder<Piece>(
        ends.size(), HelperThreadPays(),
        [&](std::size_t i, unsigned worker, Piece& piece) {
            const std::size_t from = i == 0 ? 0 : ends[i - 1];
            piece.counts = {};
            piece.spintax = Rewrite(text.substr(from, ends[i] - from), options, &scans[worker],
                                    std::move(piece.spintax), &piece.counts);
        },
        [&](std::size_t, Piece& piece) {
            if (piece.counts.replacements > 0) {
                if (typographic < 0) typographic = WritesOnlyTypographicApostrophes(text) ? 1 : 0;
                if (typographic == 1) WriteApostrophesTypographic(&piece.spintax);
            }
            result.words += piece.counts.words;
            result.replacements += piece.counts.replacements;
            write(piece.spintax);
        });
    return result;
}

// Each piece's spintax spins alone as it would in the whole text when every
// group pairs its own braces: the text, spun already, holds no "}" after a
// "{" it leaves open, so no brace can pair across pieces. Groups from rule
// lines whose braces do not pair up are gathered and spun whole.
RewriteResult RewriteEngine::ReescribirInPieces(
    std::string_view text, kit::Random& random, const RewriteOptions& options, bool spin,
    const std::function<void(std::string_view)>& write) const {
    std::string spun;
    if (text.find('{') != std::string_view::npos) {
        spun = kit::Spin(text, random);
        text = spun;
    }
    if (!spin) return RewriteSpunInPieces(text, options, write);
    if (groups_pair_braces_) {
        return RewriteSpunInPieces(text, options, [&](std::string_view spintax) {
            write(kit::Spin(spintax, random));
        });
    }
    std::string whole;
    const RewriteResult result = RewriteSpunInPieces(
        text, options, [&](std::string_view spintax) { whole.append(spintax); });
    write(kit::Spin(whole, random));
    return result;
}

std::string RewriteEngine::RewriteAndSpin(const std::string& body, kit::Random& random,
                                          const RewriteOptions& options) const {
    const RewriteResult rewritten = Reescribir(body, random, options);
    return kit::Spin(rewritten.spintax, random);
}

}  // namespace quorvane::rewrite
