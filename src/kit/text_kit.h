#pragma once
// Whole-text search and replace.

#include <string>
#include <string_view>

namespace quorvane::kit {

enum class CompareMode { kExact = 0, kIgnoreCase = 1 };

// Returns `text` with every occurrence of `find` replaced by `replacement`,
// searched from left to right; replaced text is not searched again, and an
// empty `find` returns the text unchanged. kIgnoreCase compares character by
// character through the simple lower-case mapping of all of Unicode; the
// positions replaced are those of the original text. Linear in the text.
std::string Replace(std::string_view text, std::string_view find, std::string_view replacement,
                    CompareMode mode);

// Where the first occurrence of `find` at or after byte `from` begins and
// ends; begin is std::string_view::npos when there is none (or `find` is
// empty). The same comparison as Replace.
struct Occurrence {
    std::size_t begin;
    std::size_t end;
};
Occurrence Find(std::string_view text, std::string_view find, CompareMode mode,
                std::size_t from = 0);

// The number of the mode as the callers write it: 0 exact, 1 ignoring case.
inline std::string Replace(std::string_view text, std::string_view find,
                           std::string_view replacement, int mode) {
    return Replace(text, find, replacement,
                   mode == 1 ? CompareMode::kIgnoreCase : CompareMode::kExact);
}

}  // namespace quorvane::kit
