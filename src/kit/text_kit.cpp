/*
 * Finds and replaces text, either byte for byte with memmem or ignoring case with a search over
 * lower-cased characters. Both ways report byte offsets into the original text, and replacing
 * copies the stretches between matches unchanged. Find and Replace turn away an empty pattern
 * first, which the helpers rely on.
 */
#include "kit/text_kit.h"

#include <cstring>
#include <vector>

#include "kit/unicode.h"

namespace quorvane::kit {
namespace {

// Needs a non-empty find, or pos would stop advancing. Matches are taken left to right without
// overlap, and inserted text is not searched again: "aa" to "b" turns "aaa" into "ba".
std::string ReplaceExact(std::string_view text, std::string_view find,
                         std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const void* hit = memmem(text.data() + pos, text.size() - pos, find.data(), find.size());
        if (hit == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        out.append(text.substr(pos, at - pos));
        out.append(replacement);
        pos = at + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Knuth-Morris-Pratt over lower-cased characters, so that the cost stays
// linear whatever the text and the pattern.
class CaselessSearcher {
public:
    explicit CaselessSearcher(std::string_view find) {
        for (std::size_t i = 0; i < find.size();) {
            const CodePoint cp = DecodeUtf8At(find, i);
            pattern_.push_back(ToLower(cp.value));
            i += cp.length;
        }
        const std::size_t m = pattern_.size();
        fail_.assign(m, 0);
        // fail_[i] is the length of the longest proper prefix of the pattern that also ends at i,
        // where matching resumes after a mismatch; "abab" gives 0, 0, 1, 2.
        for (std::size_t i = 1, k = 0; i < m; ++i) {
            while (k > 0 && pattern_[i] != pattern_[k]) k = fail_[k - 1];
            if (pattern_[i] == pattern_[k]) ++k;
            fail_[i] = k;
        }
        starts_.resize(m);
    }

    // Each call starts matching afresh at `from`, so one searcher serves many calls; starts_ is
    // rewritten as characters are read, so a searcher must not be shared between concurrent
    // searches.
    Occurrence Next(std::string_view text, std::size_t from) {
        const std::size_t m = pattern_.size();
        std::size_t matched = 0;
        std::size_t index = 0;  // characters seen from `from`
        for (std::size_t i = from; i < text.size();) {
            const CodePoint cp = DecodeUtf8At(text, i);
            const char32_t c = ToLower(cp.value);
            starts_[index % m] = i;
            while (matched > 0 && c != pattern_[matched]) matched = fail_[matched - 1];
            if (c == pattern_[matched]) ++matched;
            i += cp.length;
            ++index;
            // The match began m characters back, and its offset is still in the ring. For "ab" in
            // "xAB", index is 3 and slot (3 - 2) % 2 = 1 holds offset 1, giving {1, 3}. The end
            // comes from the text, since upper and lower case may differ in byte length.
            if (matched == m) return {starts_[(index - m) % m], i};
        }
        return {std::string_view::npos, std::string_view::npos};
    }

private:
    std::vector<char32_t> pattern_;
    std::vector<std::size_t> fail_;
    std::vector<std::size_t> starts_;  // byte offsets of the last m characters, as a ring
};

std::string ReplaceIgnoringCase(std::string_view text, std::string_view find,
                                std::string_view replacement) {
    CaselessSearcher searcher(find);
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (;;) {
        const Occurrence hit = searcher.Next(text, copied);
        if (hit.begin == std::string_view::npos) break;
        out.append(text.substr(copied, hit.begin - copied));
        out.append(replacement);
        copied = hit.end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

Occurrence Find(std::string_view text, std::string_view find, CompareMode mode, std::size_t from) {
    constexpr Occurrence kNone{std::string_view::npos, std::string_view::npos};
    // Also keeps text.size() - from below from wrapping.
    if (find.empty() || from >= text.size()) return kNone;
    if (mode == CompareMode::kExact) {
        const void* hit = memmem(text.data() + from, text.size() - from, find.data(), find.size());
        if (hit == nullptr) return kNone;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        return {at, at + find.size()};
    }
    return CaselessSearcher(find).Next(text, from);
}

std::string Replace(std::string_view text, std::string_view find, std::string_view replacement,
                    CompareMode mode) {
    // A text shorter than find cannot hold an exact match, but may hold a caseless one whose
    // characters take fewer bytes, so there only an empty text is ruled out.
    if (find.empty() || text.size() < (mode == CompareMode::kExact ? find.size() : 1)) {
        return std::string(text);
    }
    if (mode == CompareMode::kExact) return ReplaceExact(text, find, replacement);
    return ReplaceIgnoringCase(text, find, replacement);
}

}  // namespace quorvane::kit
