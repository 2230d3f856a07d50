// The shipped rule base, data/rwdb.txt: in the rule file format, every term
// able to match, and no single-word term a closed-class word of
// data/rwdb-closed-class.txt (function words the rewriter must never replace
// on their own; inside a phrase such as "as well as" they are part of it).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rewrite/rule_base.h"

namespace quorvane::rewrite {
namespace {

const std::filesystem::path kData = std::filesystem::path(QUORVANE_SOURCE_DIR) / "data";

std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The words of the list: one a line, "#" starts a comment.
std::set<std::string> ClosedClassWords() {
    std::set<std::string> words;
    for (std::string line : Lines(kData / "rwdb-closed-class.txt")) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        for (std::string word; fields >> word;) words.insert(word);
    }
    return words;
}

TEST(ShippedRuleBase, ClosedClassListHoldsTheFunctionWords) {
    const std::set<std::string> words = ClosedClassWords();
    for (const char* word : {"the", "of", "and", "but", "in", "on", "up", "out", "like", "can",
                             "be", "will", "not", "it", "most", "one", "first"}) {
        EXPECT_EQ(words.count(word), 1u) << word;
    }
}

// The words of a term, split at its blanks.
std::vector<std::string> Words(const std::string& term) {
    std::istringstream in(term);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Every line is a braced group of distinct, non-empty, lower-case terms: one
// term for a guard ({not nearly} keeps a set phrase whole), two or more for a
// rule; no term is a trigger of two lines; and no single-word term is a
// closed-class word, except the long form of a contraction ({cannot|can't}:
// a rule one of whose terms holds an apostrophe).
TEST(ShippedRuleBase, EveryRuleIsWellFormedAndNoSingleWordIsClosedClass) {
    const std::set<std::string> closed = ClosedClassWords();
    const std::vector<std::string> lines = Lines(kData / "rwdb.txt");
    ASSERT_FALSE(lines.empty());
    std::map<std::string, std::size_t> line_of;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + ": " + line;
        const std::vector<std::string> terms = SplitRuleIntoTerms(line);
        EXPECT_GE(terms.size(), 1u) << where;
        EXPECT_EQ(line.find_first_of("{}", 1), line.size() - 1) << where;  // one group
        bool contraction = false;
        for (const std::string& term : terms) contraction |= term.find('\'') != std::string::npos;
        for (const std::string& term : terms) {
            EXPECT_FALSE(term.empty()) << where;
            for (const char c : term) {
                EXPECT_TRUE((c >= 'a' && c <= 'z') || c == ' ' || c == '-' || c == '\'') << where;
            }
            EXPECT_TRUE(line_of.emplace(term, i).second) << where << ": '" << term << "' again";
            const std::vector<std::string> words = Words(term);
            if (words.size() == 1 && !contraction) {
                EXPECT_EQ(closed.count(term), 0u) << where << ": closed-class word '" << term << "'";
            }
        }
    }
}

// The first term to match a place takes it (in line order, then in the
// order of a line's terms), so a term holding an earlier term word for word
// ("a lot of" after "a lot") could never match.
TEST(ShippedRuleBase, NoTermHoldsAnEarlierTerm) {
    const std::vector<std::string> lines = Lines(kData / "rwdb.txt");
    std::map<std::string, std::size_t> earlier;  // term -> its line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> terms = SplitRuleIntoTerms(lines[i]);
        for (const std::string& term : terms) {
            const std::vector<std::string> words = Words(term);
            for (std::size_t from = 0; from < words.size(); ++from) {
                std::string part;
                for (std::size_t to = from; to < words.size(); ++to) {
                    part += (to == from ? "" : " ") + words[to];
                    const auto found = earlier.find(part);
                    EXPECT_TRUE(found == earlier.end())
                        << "line " << i + 1 << ": '" << term << "' holds '" << part
                        << "' of line " << found->second + 1;
                }
            }
            earlier.emplace(term, i);
        }
    }
}

}  // namespace
}  // namespace quorvane::rewrite
