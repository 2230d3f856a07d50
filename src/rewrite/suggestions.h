#pragma once
// Synonym suggestions for a selected word: the table of suggest.txt (see the
// README for its format), looked up for a word or short phrase, inflected and
// capitalised to match it, and reordered for the sentence it stands in.
//
// A loaded table is read-only: any number of threads may call Suggest at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvane::rewrite {

class RuleBase;

struct Suggestion {
    std::string text;  // as it would stand in place of the word
    double score;      // 0 to 1, higher is better; with a context, its fit there
    bool rewritten;    // the rule base already rewrites this term

    bool operator==(const Suggestion&) const = default;
};

class SuggestionTable {
public:
    // The most candidates a word offers.
    static constexpr std::size_t kMaxCandidates = 12;

    // Reads a suggestion file; a file that cannot be read or a line that is
    // not in the format leaves the table empty and says why, naming the file
    // and the line.
    bool Load(const std::filesystem::path& path, std::string* error);
    // The same from the text of a file; `name` is used in messages.
    bool Parse(std::string text, std::string_view name, std::string* error);

    // Marks the candidates that are terms of `rules`, as the engine takes
    // them (terms written with a capital letter never match).
    void MarkRewritten(const RuleBase& rules);
    bool Rewritten(std::string_view lower_text) const;

    // The candidates for `word` (a word or a phrase of up to four words, as
    // selected: any letter case), best first, at most kMaxCandidates. With
    // `context`, the sentence that holds the word, they are reordered by how
    // well they fit the words beside it, and those that cannot stand there
    // are left out. Empty when the table knows no candidate.
    std::vector<Suggestion> Suggest(std::string_view word, std::string_view context = {}) const;

    std::size_t words() const { return lines_.size(); }
    std::size_t bigrams() const { return bigrams_.size(); }

private:
    struct Candidate {
        std::string text;  // lower case, inflected
        double score;
    };
    std::vector<Candidate> Candidates(std::string_view key) const;
    std::uint32_t Count(std::string_view word) const;
    std::uint32_t Pair(std::string_view first, std::string_view second) const;
    bool ParseLines(std::string_view name, std::string* error);

    // The file; every view below points into it. Held apart so that a moved
    // table keeps its views (a short string moves its bytes).
    std::unique_ptr<const std::string> text_;
    std::unordered_map<std::string_view, std::string_view> lines_;  // word -> candidates
    std::unordered_map<std::string_view, std::uint32_t> counts_;
    std::unordered_map<std::string_view, std::uint32_t> bigrams_;  // "first second"
    std::uint64_t tokens_ = 0;
    std::unordered_set<std::string> rule_terms_;
};

}  // namespace quorvane::rewrite
