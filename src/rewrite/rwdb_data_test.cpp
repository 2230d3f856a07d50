// The shipped rule base, data/rwdb.txt: in the rule file format, and free of
// the closed-class words of data/rwdb-closed-class.txt (function words the
// rewriter must never replace).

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

// Every line is a braced group of two or more distinct, non-empty,
// lower-case terms; no term is a trigger of two lines; and no term holds a
// closed-class word.
TEST(ShippedRuleBase, EveryRuleIsWellFormedAndTouchesNoClosedClassWord) {
    const std::set<std::string> closed = ClosedClassWords();
    const std::vector<std::string> lines = Lines(kData / "rwdb.txt");
    ASSERT_FALSE(lines.empty());
    std::map<std::string, std::size_t> line_of;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + ": " + line;
        const std::vector<std::string> terms = SplitRuleIntoTerms(line);
        EXPECT_GE(terms.size(), 2u) << where;
        EXPECT_EQ(line.find_first_of("{}", 1), line.size() - 1) << where;  // one group
        for (const std::string& term : terms) {
            EXPECT_FALSE(term.empty()) << where;
            for (const char c : term) {
                EXPECT_TRUE((c >= 'a' && c <= 'z') || c == ' ' || c == '-' || c == '\'') << where;
            }
            EXPECT_TRUE(line_of.emplace(term, i).second) << where << ": '" << term << "' again";
            std::istringstream words(term);
            for (std::string word; words >> word;) {
                EXPECT_EQ(closed.count(word), 0u)
                    << where << ": closed-class word '" << word << "'";
            }
        }
    }
}

}  // namespace
}  // namespace quorvane::rewrite
