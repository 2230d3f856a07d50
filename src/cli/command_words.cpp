/*
 * Wording helpers for refusals and reports: a table-based edit distance feeds the nearest-word
 * search, and two small functions shape sentences and counts. Nothing is kept between calls, so
 * they can be used in any order.
 */
#include "cli/command_words.h"

#include <algorithm>

namespace quorvane::cli {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment: three rows of the table are enough.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap of neighbours counts as one edit, so "biuld" is 1 from "build", not 2. It
            // needs the row two back, hence `before`, which holds nothing meaningful until i is 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // The last swap moved the finished row into `previous`; with an empty `a` it is still the
    // first row, giving b.size().
    return previous[b.size()];
}

std::string NearestWord(std::string_view word, const std::vector<std::string>& known) {
    std::string best;
    std::size_t best_distance = 3;  // more than two edits is another word
    for (const std::string& candidate : known) {
        const std::size_t distance = EditDistance(word, candidate);
        // Short words need a closer match: one edit is accepted for "spn" (2 < 3) but not for "sp"
        // (2 < 2 fails).
        if (distance < best_distance && 2 * distance < word.size()) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

std::string AsMessageLine(std::string sentence) {
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    if (sentence.size() >= 2 && upper(sentence[0]) && lower(sentence[1]))
        sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
    return sentence;
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace quorvane::cli
