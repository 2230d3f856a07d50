#pragma once
// How the command line words what it refuses: the nearest of the words it
// knows for a mistyped one, and a sentence of the core written as the rest
// of a "quorvane: ..." line.

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

// The number of single-character edits (insert, delete, replace, or swap of
// two neighbours) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The word of `known` nearest to `word`, or "" when none is near enough to be
// what was meant: at most two edits, and fewer than half of the word's length.
// Ties go to the earlier word of `known`.
std::string NearestWord(std::string_view word, const std::vector<std::string>& known);

// `sentence` to follow "quorvane: ": a first word in capitals followed by a
// small letter ("Cannot build ...") starts with a small letter; anything
// else (a name, an acronym) is left as it is.
std::string AsMessageLine(std::string sentence);

// "1 step" / "2 steps".
std::string Counted(std::size_t count, std::string_view one, std::string_view many);

}  // namespace quorvane::cli
