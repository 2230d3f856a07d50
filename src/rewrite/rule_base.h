#pragma once
// The synonym rule base: one rule per line of rwdb.txt, each a spintax group
// "{" term "|" term ... "}". Every term of a rule triggers the group of the
// rule's other terms.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::rewrite {

class RuleBase {
public:
    RuleBase() = default;
    explicit RuleBase(const std::vector<std::string>& lines);

    // LoadSynonymRules: the lines of the file, in file order, but those that
    // hold a NUL byte (no text holds one, and a group would put it into the
    // text): those are ignored and counted. A file that cannot be read leaves
    // the base empty and says why.
    bool Load(const std::filesystem::path& path, std::string* error);

    // The rules, one per line of the file, not sorted. The base holds the
    // file's text once and where each line stands in it: a few bytes per
    // line beyond the rules' own.
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view line(std::size_t i) const {
        return std::string_view(text_).substr(lines_[i].begin, lines_[i].size);
    }
    // Every line as a string of its own, for tests and small bases.
    std::vector<std::string> lstReglas() const;
    // How many lines Load ignored.
    std::size_t ignored_lines() const { return ignored_lines_; }
    // For a base read for the last time, line after line: gives the memory
    // of the text before line `i` back to the system, so that a large rule
    // file is not held whole beside what is made of it. The lines before `i`
    // must not be read again.
    void GiveBackLinesBefore(std::size_t i);

private:
    // Keeps the lines of `text_` that hold no NUL byte.
    void IndexLines();

    struct Line {
        std::uint32_t begin;  // the rule file is at most 256 MB
        std::uint32_t size;
    };
    std::string text_;
    std::vector<Line> lines_;
    std::size_t given_back_ = 0;        // bytes of text_ given back
    std::size_t given_back_lines_ = 0;  // bytes of lines_ given back
    std::size_t ignored_lines_ = 0;
};

// U+2019 in UTF-8: the apostrophe of typeset and most web text.
inline constexpr std::string_view kTypographicApostrophe = "\xE2\x80\x99";

// The lines the engine applies, in order: each line of the base and, after
// each line that holds a "'", its twin with every "'" written as U+2019, so
// that a text written with typographic apostrophes is rewritten alike. Calls
// f(std::string_view) per line, then done(i) after line i and its twin.
template <class F, class Done>
void ForEachAppliedRule(const RuleBase& rules, F&& f, Done&& done) {
    std::string twin;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::string_view rule = rules.line(i);
        f(rule);
        if (rule.find('\'') != std::string_view::npos) {
            twin.clear();
            for (const char c : rule) {
                if (c == '\'') {
                    twin.append(kTypographicApostrophe);
                } else {
                    twin.push_back(c);
                }
            }
            f(std::string_view(twin));
        }
        done(i);
    }
}
template <class F>
void ForEachAppliedRule(const RuleBase& rules, F&& f) {
    ForEachAppliedRule(rules, f, [](std::size_t) {});
}

// Whether `text` writes an apostrophe, and writes it only as U+2019: the
// groups put into such a text write theirs the same way.
bool WritesOnlyTypographicApostrophes(std::string_view text);
// Every "'" of `text` written as U+2019.
void WriteApostrophesTypographic(std::string* text);

// The terms of a rule line in line order: every brace deleted, then cut at
// each "|"; nothing trimmed. A line that is not braced (first character "{",
// last "}") has no terms.
std::vector<std::string> SplitRuleIntoTerms(std::string_view rule);

// The rule's group without `term`: the term is lower-cased and removed,
// whatever its case in the line, by three case-insensitive replacements
// ("{t|" -> "{", "|t|" -> "|", "|t}" -> "}"). A one-term rule comes back as is.
std::string RuleWithoutTerm(std::string_view rule, std::string_view term);

}  // namespace quorvane::rewrite
