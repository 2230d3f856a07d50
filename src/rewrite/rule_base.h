#pragma once
// The synonym rule base: one rule per line of rwdb.txt, each a spintax group
// "{" term "|" term ... "}". Every term of a rule triggers the group of the
// rule's other terms.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::rewrite {

class RuleBase {
public:
    RuleBase() = default;
    explicit RuleBase(std::vector<std::string> lines) : lstReglas_(std::move(lines)) {}

    // LoadSynonymRules: the lines of the file, in file order. A file that
    // cannot be read leaves the base empty and says why.
    bool Load(const std::filesystem::path& path, std::string* error);

    // The rules, one per line of the file, not sorted.
    const std::vector<std::string>& lstReglas() const { return lstReglas_; }

private:
    std::vector<std::string> lstReglas_;
};

// The terms of a rule line in line order: every brace deleted, then cut at
// each "|"; nothing trimmed. A line that is not braced (first character "{",
// last "}") has no terms.
std::vector<std::string> SplitRuleIntoTerms(std::string_view rule);

// The rule's group without `term`: the term is lower-cased and removed,
// whatever its case in the line, by three case-insensitive replacements
// ("{t|" -> "{", "|t|" -> "|", "|t}" -> "}"). A one-term rule comes back as is.
std::string RuleWithoutTerm(std::string_view rule, std::string_view term);

}  // namespace quorvane::rewrite
