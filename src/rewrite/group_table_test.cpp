#include "rewrite/group_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/text_kit.h"
#include "kit/tool_kit.h"
#include "kit/unicode.h"
#include "rewrite/engine.h"
#include "rewrite/rule_base.h"
#include "support/literal_rewriter.h"

namespace quorvane::rewrite {
namespace {

// Every lower-case term of the rule, cut by RuleCutter as RuleWithoutTerm cuts it.
void ExpectCutsLikeRuleWithoutTerm(const std::string& rule) {
    RuleCutter cutter(rule);
    for (const std::string& term : SplitRuleIntoTerms(rule)) {
        const std::string t = kit::LowerCase(term);
        ASSERT_EQ(cutter.Without(t), RuleWithoutTerm(rule, t))
            << "rule [" << rule << "] term [" << t << "]";
    }
}

TEST(RuleCutter, CutsLikeRuleWithoutTermOnTable) {
    const char* const rules[] = {
        "{big|large|huge}",
        "{big}",
        "{big|big}",
        "{big|big|big}",
        "{a|a|a|a|b}",
        "{b|a|a|a|a}",
        "{a|b|a|b|a}",
        "{a|{b}|c}",
        "{a|{b|c}|d}",
        "{x{a|b}y|a}",
        "{a}|{a}",
        "{a|b}c|a}",
        "{a|}b|c}",
        "{|a||b|}",
        "{}",
        "{||}",
        "{big|Large|BIG}",
        "{Big|big|bIg}",
        "{in order to|so as to|to}",
        "{50%|half% |% off}",
        "{a|\xC3\x9C"
        "ber|\xC3\xBC"
        "ber}",
        "{\xE2\x84\xAA"
        "ey|key|k}",
        "{\xC8\xBA"
        "b|\xE2\xB1\xA5"
        "b|x}",
        "{a|{a|a}|a}",
        "{{a}|{a|a}}",
    };
    for (const char* rule : rules) ExpectCutsLikeRuleWithoutTerm(rule);
}

TEST(RuleCutter, CutsLikeRuleWithoutTermOnGeneratedRules) {
    // Few distinct pieces, so that a line repeats its terms, with stray
    // braces and empty pieces.
    static const char* const kPieces[] = {"a", "A", "b", "",    "a b", "{a",       "a}",
                                          "{", "}", "%", "x{a", "a}x", "\xC3\x9C", "\xC3\xBC"};
    kit::Random random(3);
    for (int i = 0; i < 20000; ++i) {
        std::string rule = "{";
        const std::uint32_t count = 1 + random.RandomNumber(i % 10 == 0 ? 40 : 7);
        for (std::uint32_t k = 0; k < count; ++k) {
            if (k > 0) rule += "|";
            rule += kPieces[random.RandomNumber(static_cast<std::uint32_t>(std::size(kPieces)))];
        }
        rule += "}";
        ExpectCutsLikeRuleWithoutTerm(rule);
    }
}

// The texts the table must hold for a term: the group with its blanks as
// "%%", and that after the loop's last pass, behind a blank.
std::string Protected(const std::string& rule, const std::string& term) {
    return kit::Replace(RuleWithoutTerm(rule, term), " ", "%%", 0);
}
std::string Restored(const std::string& rule, const std::string& term) {
    return " " + kit::Replace(Protected(rule, term), "%%", " ", 0);
}

TEST(GroupTable, WrittenOutAndSharedGroupsHoldTheSameTexts) {
    std::string many = "{";
    for (std::size_t k = 0; k < GroupTable::kWrittenOutTerms + 4; ++k)
        many += (k > 0 ? "|" : "") + std::string(k % 3 == 0 ? "a %" : "b") + std::to_string(k);
    many += "|a %0}";
    // Rules of few terms whose texts are too long to write out: one long
    // term, and one whose blanks, doubled, make it too long.
    std::string doubled;
    for (int k = 0; k < 12000; ++k) doubled += "y ";
    const std::string rules[] = {"{big|large|huge}",
                                 "{in order to|so as to|% to|%}",
                                 "{a|a|b}",
                                 many,
                                 "{" + std::string(40000, 'x') + "|b|c}",
                                 "{b|" + doubled + "z|c}"};
    std::size_t shared = 0;
    for (const std::string& rule : rules) {
        GroupTable table;
        RuleCutter cutter(rule);
        shared += GroupTable::WritesOut(cutter) ? 0 : 1;
        std::vector<std::pair<std::string, std::uint32_t>> added;
        for (const std::string& term : SplitRuleIntoTerms(rule))
            added.emplace_back(term, table.Add(cutter, term));
        table.Finish();
        for (const auto& [term, group] : added) {
            EXPECT_EQ(table.Read(group).shared(), !GroupTable::WritesOut(cutter)) << rule;
            EXPECT_EQ(table.RestoredText(group), Restored(rule, term)) << rule << " / " << term;
            EXPECT_EQ(table.ProtectedText(group), Protected(rule, term)) << rule << " / " << term;
        }
    }
    // The rule of many terms and the two long ones.
    EXPECT_EQ(shared, 3u);
}

TEST(RewriteEngine, RulesTooLongToWriteOutGiveTheLoopsGroups) {
    // Plain rules of few terms whose groups are held shared: one long word,
    // one long phrase whose blanks double; texts with and without a "%".
    std::string phrase = "p";
    for (int k = 0; k < 9000; ++k) phrase += " q";
    const std::vector<std::string> lines = {"{" + std::string(40000, 'w') + "|long|big}",
                                            "{" + phrase + "|wide|broad}"};
    const RuleBase rules(lines);
    const RewriteEngine engine(rules);
    for (const std::string text :
         {"a long, big dog and a wide. broad one", "a% long, wide and broad %"}) {
        const RewriteResult literal = quorvane::testing::LiteralRewrite(rules, text);
        const RewriteResult fast = engine.RewriteSpun(text);
        EXPECT_EQ(fast.spintax, literal.spintax) << text;
        EXPECT_EQ(fast.replacements, literal.replacements) << text;
        EXPECT_GE(fast.replacements, 3u) << text;
    }
}

TEST(RewriteEngine, RuleOfManyTermsGivesTheWholeGroup) {
    // Past the terms that are written out one group each.
    const RewriteEngine engine(RuleBase(
        {"{t0|t1|t2|t3|t4|t5|t6|t7|t8|t9|t10|t11|t12|t13|t14|t15|t16|two words}", "{x|y}"}));
    const RewriteResult r = engine.RewriteSpun("say t5, t0 and t16. then two words x y");
    EXPECT_EQ(r.spintax,
              "say {t0|t1|t2|t3|t4|t6|t7|t8|t9|t10|t11|t12|t13|t14|t15|t16|two words}, "
              "{t1|t2|t3|t4|t5|t6|t7|t8|t9|t10|t11|t12|t13|t14|t15|t16|two words} and "
              "{t0|t1|t2|t3|t4|t5|t6|t7|t8|t9|t10|t11|t12|t13|t14|t15|two words}. then "
              "{t0|t1|t2|t3|t4|t5|t6|t7|t8|t9|t10|t11|t12|t13|t14|t15|t16} x y");
    EXPECT_EQ(r.replacements, 4u);
    // With a "%" in the text, the group's blank pairs with a "%" before it.
    EXPECT_EQ(engine.RewriteSpun("a% two words, b").spintax,
              "a %{t0|t1|t2|t3|t4|t5|t6|t7|t8|t9|t10|t11|t12|t13|t14|t15|t16}, b");
    EXPECT_EQ(engine.RewriteSpun("a%%t3 x%").spintax, "a t3 x%");
}

TEST(RewriteEngine, LineOfTheMostTermsGivesTheWholeGroup) {
    // 32,767 terms, the most a rule may hold: every group is the line with
    // one term cut out.
    std::vector<std::string> terms;
    for (int k = 0; k < 32767; ++k) terms.push_back("w" + std::to_string(k));
    auto group_without = [&](std::size_t cut) {
        std::string g = "{";
        for (std::size_t k = 0; k < terms.size(); ++k) {
            if (k == cut) continue;
            if (g.size() > 1) g += "|";
            g += terms[k];
        }
        return g + "}";
    };
    std::string line = group_without(terms.size());
    const RewriteEngine engine(RuleBase({line}));
    const RewriteResult r = engine.RewriteSpun("a w0 b w16383, c w32766.");
    EXPECT_EQ(r.spintax, "a " + group_without(0) + " b " + group_without(16383) + ", c " +
                             group_without(32766) + ".");
    EXPECT_EQ(r.replacements, 3u);
}

TEST(RewriteEngine, RulesOfManyTermsMatchTheLiteralLoop) {
    // Long lines from a small vocabulary, repeated terms and stray braces
    // included, against the literal loop.
    static const char* const kWords[] = {"a",
                                         "big",
                                         "Big",
                                         "dog",
                                         "big dog",
                                         "%",
                                         "a a",
                                         "x",
                                         "",
                                         "{y",
                                         "y}",
                                         "\xC3\x9C"
                                         "ber",
                                         "\xC3\xBC"
                                         "ber"};
    static const char* const kGlue[] = {" ", " ", ", ", ". ", ": ", "  ", "%%", " %", "\n"};
    kit::Random random(23);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::string> lines;
        for (int l = 0; l < 2; ++l) {
            std::string line = "{";
            const std::uint32_t count = GroupTable::kWrittenOutTerms + 1 + random.RandomNumber(20);
            for (std::uint32_t k = 0; k < count; ++k) {
                if (k > 0) line += "|";
                line += kWords[random.RandomNumber(static_cast<std::uint32_t>(std::size(kWords)))];
            }
            lines.push_back(line + "}");
        }
        const RuleBase rules(lines);
        const RewriteEngine engine(rules);
        std::string text = random.RandomNumber(2) == 0 ? " " : "";
        for (std::uint32_t k = random.RandomNumber(30); k > 0; --k) {
            text += kWords[random.RandomNumber(static_cast<std::uint32_t>(std::size(kWords)))];
            text += kGlue[random.RandomNumber(static_cast<std::uint32_t>(std::size(kGlue)))];
        }
        const RewriteResult fast = engine.RewriteSpun(text);
        const RewriteResult literal = quorvane::testing::LiteralRewrite(rules, text);
        ASSERT_EQ(fast.spintax, literal.spintax) << lines[0] << "\n"
                                                 << lines[1] << "\ntext: [" << text << "]";
        ASSERT_EQ(fast.Report(), literal.Report()) << "text: [" << text << "]";
    }
}

// Plain rules take a short way into the table: the same texts as the cutter
// gives, and every other kind of line is left to the cutter.
TEST(GroupTable, PlainRulesGiveTheCuttersGroups) {
    const struct {
        std::string_view rule;
        bool plain;
    } cases[] = {
        {"{big|large|huge}", true},
        {"{as well as|in addition to|along with}", true},
        {"{do not|don't}", true},
        {"{big}", false},              // one term is its own group
        {"{big|Big|large}", false},    // the same ignoring case
        {"{a|b|A}", false},
        {"{a@|a`}", true},             // differ in the case bit, but no letters
        {"{a||b}", false},             // an empty term
        {"{a|{b}|c}", false},          // a brace inside
        {"{50%|half}", false},         // "%" takes part in the last pass
        {"{\xC3\xBC" "ber|over}", false},  // past ASCII
        {"a|b", false},
        {"{a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p}", true},
        {"{a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q}", false},  // more than written out
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> terms;
        ASSERT_EQ(PlainRuleTerms(c.rule, &terms), c.plain) << c.rule;
        if (!c.plain) continue;
        GroupTable plain;
        GroupTable cut;
        RuleCutter cutter(c.rule);
        for (std::size_t k = 0; k < terms.size(); ++k) {
            const std::uint32_t a = plain.AddPlain(terms, k);
            const std::uint32_t b = cut.Add(cutter, std::string(terms[k]));
            EXPECT_EQ(plain.RestoredText(a), cut.RestoredText(b)) << c.rule << " " << terms[k];
            EXPECT_EQ(plain.ProtectedText(a), cut.ProtectedText(b)) << c.rule << " " << terms[k];
        }
    }
}

}  // namespace
}  // namespace quorvane::rewrite
