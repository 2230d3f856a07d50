/*
 * Checks the rule base from both ends: the helpers that cut a rule line into terms or drop one,
 * and the class that holds the lines. The helper tests run tables of literal lines through pure
 * functions. The class tests build a base from strings or from a temporary file, then compare the
 * lines it reports with those put in.
 */
#include "rewrite/rule_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quorvane::rewrite {
namespace {

TEST(RuleBase, SplitRuleIntoTermsTable) {
    using Terms = std::vector<std::string>;
    const struct {
        const char* rule;
        Terms want;
    } cases[] = {
        {"{big|large|huge}", {"big", "large", "huge"}},
        {"{a|{b}|c}", {"a", "b", "c"}},
        {"{in order to| to}", {"in order to", " to"}},
        {"{big}", {"big"}},
        {"{a||b}", {"a", "", "b"}},
        {"{}", {}},
        {"a|b", {}},  // not braced: no terms
        {"{a|b", {}},
        {"", {}},
        {"# a note", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitRuleIntoTerms(c.rule), c.want) << c.rule;
}

TEST(RuleBase, RuleWithoutTermTable) {
    // The UTF-8 literals are split before "ber" because a hex escape would take the "b" and "e" as
    // further digits. "{big}" stays whole since each pattern needs a "|" beside the term.
    const struct {
        const char* rule;
        const char* term;
        const char* want;
    } cases[] = {
        {"{big|large|huge}", "big", "{large|huge}"},
        {"{big|large|huge}", "large", "{big|huge}"},
        {"{big|large|huge}", "huge", "{big|large}"},
        {"{big}", "big", "{big}"},
        {"{big|Large}", "BIG", "{Large}"},
        {"{Big|large}", "big", "{large}"},
        {"{\xC3\x9C"
         "ber|over}",
         "\xC3\xBC"
         "ber",
         "{over}"},
        {"{a|b|a|c}", "a", "{b|c}"},  // each of the three replacements takes one form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RuleWithoutTerm(c.rule, c.term), c.want) << c.rule << " without " << c.term;
    }
}

TEST(RuleBase, LinesAfterThoseGivenBackStayAsTheyWere) {
    // Some megabytes of lines, so that whole pages are given back.
    std::vector<std::string> lines;
    for (int k = 0; k < 400000; ++k)
        lines.push_back("{word" + std::to_string(k) + "|other " + std::to_string(k) + "}");
    RuleBase rules(lines);
    // The starts ascend because lines before an earlier start may no longer be read. Going from 0
    // to 1, or from 150000 to 150001, adds less than the quarter megabyte needed to release pages;
    // lines.size() returns at once.
    for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{150000},
                                   std::size_t{150001}, std::size_t{399999}, lines.size()}) {
        rules.GiveBackLinesBefore(from);
        ASSERT_EQ(rules.size(), lines.size());
        for (std::size_t i = from; i < lines.size(); ++i)
            ASSERT_EQ(rules.line(i), lines[i]) << "after giving back the lines before " << from;
    }
}

TEST(RuleBase, LoadsLinesInFileOrder) {
    quorvane::testing::TempDir dir;
    // Each "\r\n" counts as one end, so the doubled pair yields a single empty line. The repeated
    // rule is kept, and so is the last line without an end.
    const auto file = dir.Write("rwdb.txt", "{b|c}\r\n{a|z}\r\n\r\n{b|c}");
    RuleBase rules;
    std::string error;
    ASSERT_TRUE(rules.Load(file, &error));
    EXPECT_EQ(rules.lstReglas(), (std::vector<std::string>{"{b|c}", "{a|z}", "", "{b|c}"}));
    // Reusing the filled base shows that a failed load also drops the earlier lines.
    EXPECT_FALSE(rules.Load(dir / "missing.txt", &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_TRUE(rules.lstReglas().empty());
}

TEST(RuleBase, IgnoresAndCountsLinesHoldingANul) {
    quorvane::testing::TempDir dir;
    const struct {
        // Lengths are explicit because a string built from a bare literal would stop at the first
        // NUL.
        std::string bytes;
        std::vector<std::string> lines;
        std::size_t ignored;
    } cases[] = {
        {std::string("{a|b\0c}\n{x|y}\n\0\n{b|c}", 21), {"{x|y}", "{b|c}"}, 2},
        {std::string("{a|b}\0", 6), {}, 1},
        {"{a|b}\n", {"{a|b}"}, 0},
    };
    for (const auto& c : cases) {
        const auto file = dir.Write("rwdb.txt", c.bytes);
        RuleBase rules;
        std::string error;
        ASSERT_TRUE(rules.Load(file, &error));
        EXPECT_EQ(rules.lstReglas(), c.lines);
        EXPECT_EQ(rules.ignored_lines(), c.ignored);
    }
}

}  // namespace
}  // namespace quorvane::rewrite
