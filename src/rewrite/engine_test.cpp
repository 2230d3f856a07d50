#include "rewrite/engine.h"

#include <gtest/gtest.h>

#include <iterator>

#include "kit/unicode.h"
#include "support/literal_rewriter.h"

namespace quorvane::rewrite {
namespace {

struct Case {
    std::vector<std::string> rules;
    std::string text;
    std::string spintax;
    std::uint64_t replacements;
};

TEST(RewriteEngine, Table) {
    const std::vector<std::string> big = {"{big|large|huge}"};
    const Case cases[] = {
        {big, "a big dog", "a {large|huge} dog", 1},
        {big, "a Big dog", "a {large|huge} dog", 1},
        {big, "a big, red dog", "a {large|huge}, red dog", 1},
        {big, "it is big.", "it is {large|huge}.", 1},
        {big, "big dog", "big dog", 0},
        {big, "a big", "a big", 0},
        {big, "a big!", "a big!", 0},
        {big, "a big big dog", "a {large|huge} big dog", 1},
        {big, "a large dog", "a {big|huge} dog", 1},
        {big, "x\nbig dog", "x\nbig dog", 0},
        {big, "a big: dog", "a {large|huge}: dog", 1},
        {{"{big|large}", "{dog|hound}"}, "a big dog ran", "a {large} dog ran", 1},
        {{"{big|large|huge}", "{red|crimson}"},
         "a big, red dog",
         "a {large|huge}, {crimson} dog",
         2},
        {big, "50%% off", "50  off", 0},
        {{"{big}"}, "a big dog", "a {big} dog", 1},
        {big, "", "", 0},
        {{"{dog|hound}", "{big dog|huge hound}"}, "a big dog ran", "a big {hound} ran", 1},
        {{"{big dog|huge hound}", "{dog|hound}"}, "a big dog ran", "a {huge hound} ran", 1},
        {{"{Big|large}"}, "a big dog", "a big dog", 0},  // a capital in the term never matches
        {{"a|b", "{a|b}"}, "x a y", "x {b} y", 1},       // an unbraced line adds no term
        {{"{\xC3\xBC"
          "ber|over}"},
         "go \xC3\x9C"
         "ber it",
         "go {over} it",
         1},
    };
    for (const Case& c : cases) {
        const RewriteEngine engine(RuleBase(c.rules));
        const RewriteResult r = engine.RewriteSpun(c.text);
        EXPECT_EQ(r.spintax, c.spintax) << c.text;
        EXPECT_EQ(r.replacements, c.replacements) << c.text;
    }
}

TEST(RewriteEngine, WorkedExampleOfTheEngineReadme) {
    // A term of two tokens, and a term of one inside it, lose to the term
    // earlier in the loop's order that overlaps both.
    const RewriteEngine engine(RuleBase({"{big|large}", "{dog|hound}", "{big dog|huge hound}"}));
    const RewriteResult r = engine.RewriteSpun("I saw a big dog, and a big cat.");
    EXPECT_EQ(r.spintax, "I saw a {large} dog, and a {large} cat.");
    EXPECT_EQ(r.Report(), "2 Replacements on 9 words.");
}

TEST(RewriteEngine, ReportAndWords) {
    const RewriteEngine engine(RuleBase({"{big|large|huge}"}));
    EXPECT_EQ(engine.RewriteSpun("").Report(), "0 Replacements on 0 words.");
    EXPECT_EQ(engine.RewriteSpun("It's a big, big dog... 42 x").Report(),
              "2 Replacements on 7 words.");
    EXPECT_EQ(count_words("don't stop-now \xC3\xA9t\xC3\xA9 3.5"), 5u);
}

TEST(RewriteEngine, OutputManyTimesLongerThanTheText) {
    // The output grows far past its first guess (twice the text), a step at a time.
    const RewriteEngine engine(
        RuleBase({"{a|quite a long alternative|another long alternative here}"}));
    std::string text;
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        text += i % 7 == 6 ? " a.\n" : " a,";
        expected += i % 7 == 6 ? " {quite a long alternative|another long alternative here}.\n"
                               : " {quite a long alternative|another long alternative here},";
    }
    const RewriteResult r = engine.RewriteSpun(text);
    EXPECT_EQ(r.spintax, expected);
    EXPECT_EQ(r.replacements, 50000u);
}

TEST(RewriteEngine, SpintaxInTheArticleIsSpunFirst) {
    const RewriteEngine engine(RuleBase({"{big|large|huge}"}));
    kit::Random random(3);
    const RewriteResult r = engine.Reescribir("a {big|big} dog", random);
    EXPECT_EQ(r.spintax, "a {large|huge} dog");
}

TEST(RewriteEngine, NothingLowerCasesToAPercentSign) {
    // The engine's last pass turns "%%" into blanks comparing exactly; that is
    // the case-insensitive pass only while no other character lower-cases to "%".
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c == U'%') continue;
        ASSERT_NE(kit::ToLower(c), U'%') << static_cast<std::uint32_t>(c);
    }
}

// Random rule files and texts from a small vocabulary full of overlaps.
class CaseMaker {
public:
    explicit CaseMaker(std::uint64_t seed) : random_(seed) {}

    std::vector<std::string> Rules() {
        std::vector<std::string> lines;
        const int count = 1 + Pick(6);
        for (int i = 0; i < count; ++i) {
            const int kind = Pick(12);
            if (kind == 0 && !lines.empty()) {
                lines.push_back(lines[Pick(static_cast<int>(lines.size()))]);  // a duplicate
                continue;
            }
            if (kind == 1) {
                lines.push_back(Word() + "|" + Word());  // not braced
                continue;
            }
            std::string line = "{";
            const int terms = 1 + Pick(4);
            for (int t = 0; t < terms; ++t) {
                if (t > 0) line += "|";
                line += kind == 2 && t == 1 ? "{" + Word() + "}" : Term();
            }
            lines.push_back(line + "}");
        }
        return lines;
    }

    std::string Text() {
        static const char* const kGlue[] = {" ",    " ",  " ",  ", ", ". ", ": ", "  ", "\n",
                                            "\r\n", "! ", "%%", " %", ",",  ".",  ":"};
        std::string text = Pick(3) == 0 ? " " : "";
        // Now and then a long text: chains of matches, tokens across words of
        // the scan's bit masks.
        const int count = Pick(20) == 0 ? 40 + Pick(80) : Pick(14);
        for (int i = 0; i < count; ++i) {
            text += Word();
            text += kGlue[Pick(static_cast<int>(std::size(kGlue)))];
        }
        return text;
    }

private:
    int Pick(int n) {
        return static_cast<int>(random_.RandomNumber(static_cast<std::uint32_t>(n)));
    }

    std::string Word() {
        static const char* const kWords[] = {
            "a", "big", "Big", "BIG", "dog", "large", "huge", "big dog", "dog ran", "ran", "x",
            "\xC3\xBC"
            "ber",
            "\xC3\x9C"
            "ber",
            "%", "a a", "the", "go",
            "\xE2\x84\xAA"
            "ey",
            "key", "i", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9",
            // Longer than eight bytes, with the same first eight bytes.
            "understanding", "understandinx", "understandable", "Understanding",
            "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
            // Longer than sixteen bytes, the same but in the middle.
            "abcdefgh-one-stuvwxyz", "abcdefgh-two-stuvwxyz",
            // Longer when lower-cased: U+023A becomes U+2C65.
            "\xC8\xBA"
            "b",
            "\xE2\xB1\xA5"
            "b"};
        return kWords[Pick(static_cast<int>(std::size(kWords)))];
    }

    std::string Term() {
        const int kind = Pick(10);
        if (kind == 0) return "";  // an empty piece
        if (kind == 1) return Word() + " " + Word();
        return Word();
    }

    kit::Random random_;
};

TEST(RewriteEngine, MatchesTheLiteralLoopOnGeneratedCases) {
    for (std::uint64_t seed = 0; seed < 12000; ++seed) {
        CaseMaker make(seed);
        const RuleBase rules(make.Rules());
        const RewriteEngine engine(rules);
        for (int k = 0; k < 2; ++k) {
            const std::string text = make.Text();
            const RewriteResult fast = engine.RewriteSpun(text);
            const RewriteResult literal = quorvane::testing::LiteralRewrite(rules, text);
            std::string listing;
            for (const auto& r : rules.lstReglas()) listing += r + "\n";
            ASSERT_EQ(fast.spintax, literal.spintax) << "seed " << seed << "\nrules:\n"
                                                     << listing << "text: [" << text << "]";
            ASSERT_EQ(fast.Report(), literal.Report())
                << "seed " << seed << " text: [" << text << "]";
        }
    }
}

}  // namespace
}  // namespace quorvane::rewrite
