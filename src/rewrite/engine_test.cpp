#include "rewrite/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "kit/spin.h"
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

// Groups dressed to fit their match: capitals at a sentence start always,
// the settings' capitals and matched text when asked, typographic apostrophes.
TEST(RewriteEngine, DressesGroupsToFitTheirMatch) {
    const std::vector<std::string> big = {"{big|large|huge}"};
    const std::vector<std::string> phrase = {"{as well as|in addition to|along with}"};
    const std::vector<std::string> dont = {"{do not|don't}"};
    const RewriteOptions none;
    const RewriteOptions capitals{true, false};
    const RewriteOptions original{false, true};
    const RewriteOptions both{true, true};
    const struct {
        std::vector<std::string> rules;
        std::string text;
        RewriteOptions options;
        std::string spintax;
    } cases[] = {
        {big, "It rained. Big dogs ran", none, "It rained. {Large|Huge} dogs ran"},
        {big, "Wow! Big dogs? Big cats", none, "Wow! {Large|Huge} dogs? {Large|Huge} cats"},
        {big, "\"Run.\" Big dogs", none, "\"Run.\" {Large|Huge} dogs"},
        {big, "It rained. big dogs", none, "It rained. {large|huge} dogs"},
        {big, "One thing: Big dogs ran", none, "One thing: {Large|Huge} dogs ran"},
        {big, "a big: Big dogs", none, "a {large|huge}: {Large|Huge} dogs"},
        {big, "a Big dog", none, "a {large|huge} dog"},
        {big, "a Big dog", capitals, "a {Large|Huge} dog"},
        {big, "a BIG dog", capitals, "a {LARGE|HUGE} dog"},
        {big, "Stop. BIG dogs", none, "Stop. {Large|Huge} dogs"},
        {big, "a big dog", original, "a {big|large|huge} dog"},
        {big, "a Big dog, big.", original, "a {Big|large|huge} dog, {big|large|huge}."},
        {big, "a Big dog", both, "a {Big|Large|Huge} dog"},
        {big, "It rained. Big dogs", original, "It rained. {Big|Large|Huge} dogs"},
        {{"{big|large}"}, "a big dog", original, "a {big|large} dog"},
        {{"{not nearly}"}, "is Not nearly done", both, "is {Not nearly} done"},
        {phrase, "Yes. As well as cats", none, "Yes. {In addition to|Along with} cats"},
        {phrase, "cats as well as dogs", original,
         "cats {as well as|in addition to|along with} dogs"},
        {{"{\xC3\xA9t\xC3\xA9|summer}"}, "Go. Summer is", none, "Go. {\xC3\x89t\xC3\xA9} is"},
        // Typographic apostrophes match too, and a text that writes only
        // those gets no straight one.
        {dont, "I don\xE2\x80\x99t know", none, "I {do not} know"},
        {dont, "Fine. Don\xE2\x80\x99t go", none, "Fine. {Do not} go"},
        {dont, "you do not see it\xE2\x80\x99s", none, "you {don\xE2\x80\x99t} see it\xE2\x80\x99s"},
        {dont, "you do not see it's", none, "you {don't} see it's"},
        {dont, "you do not see it's, don\xE2\x80\x99t go", none,
         "you {don't} see it's, {do not} go"},
    };
    for (const auto& c : cases) {
        const RewriteEngine engine{RuleBase(c.rules)};
        EXPECT_EQ(engine.RewriteSpun(c.text, c.options).spintax, c.spintax) << c.text;
        EXPECT_EQ(quorvane::testing::LiteralRewrite(RuleBase(c.rules), c.text, c.options).spintax,
                  c.spintax)
            << "literal: " << c.text;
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
        static const char* const kGlue[] = {
            " ",    " ",    " ",  ", ", ". ", ": ", "  ", "\n", "\r\n", "! ", "%%", " %",
            ",",    ".",    ":",  "? ", ".\" ", "!\xE2\x80\x9D ", ".' ", "'", "\xE2\x80\x99"};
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
            "key", "i", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89",
            "don't", "Don't", "don\xE2\x80\x99t", "DON'T", "It's", "do not",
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

TEST(RewriteEngine, LetsTheRulesGoBeforeIndexingThem) {
    RuleBase rules({"{big|large|huge}", "{do not|don't}"});
    const RewriteEngine engine(std::move(rules));
    EXPECT_TRUE(rules.empty());
    EXPECT_EQ(engine.RewriteSpun("a big dog, do not go").spintax,
              "a {large|huge} dog, {don't} go");
}

TEST(RewriteEngine, ALargeBaseLetGoRewritesAsItsCopy) {
    // Megabytes of rules, so that their text is given back while they are
    // read; terms from its start, middle and end, phrases and apostrophes.
    std::vector<std::string> lines;
    for (int k = 0; k < 150000; ++k) {
        const std::string n = std::to_string(k);
        lines.push_back(k % 3 == 0 ? "{word" + n + "|other" + n + "}"
                                   : "{word" + n + " o'clock|other" + n + "|third" + n + "}");
    }
    const RuleBase rules(lines);
    const RewriteEngine kept(rules);
    const RewriteEngine let_go{RuleBase(rules)};
    std::string text = "It said";
    for (const int k : {0, 1, 2, 3, 74999, 75000, 75001, 149997, 149998, 149999}) {
        const std::string n = std::to_string(k);
        text += " word" + n + " o'clock, word" + n + " o\xE2\x80\x99" "clock and other" + n + ".";
    }
    // The engine kept beside its rules is held to the literal loop by the
    // tests below; the loop itself would take seconds over so many rules.
    const RewriteResult want = kept.RewriteSpun(text);
    EXPECT_EQ(let_go.RewriteSpun(text).spintax, want.spintax);
    // Three replacements per rule named: "wordN" or "wordN o'clock" twice
    // (the second with U+2019), and "otherN".
    EXPECT_EQ(want.replacements, 30u) << want.spintax;
}

TEST(RewriteEngine, MatchesTheLiteralLoopOnGeneratedCases) {
    for (std::uint64_t seed = 0; seed < 12000; ++seed) {
        CaseMaker make(seed);
        const RuleBase rules(make.Rules());
        // Every fourth engine is made from a copy of the rules that it lets go.
        const RewriteEngine engine = seed % 4 == 3 ? RewriteEngine(RuleBase(rules))
                                                   : RewriteEngine(rules);
        for (int k = 0; k < 2; ++k) {
            const std::string text = make.Text();
            // Every choice of the settings in turn.
            const RewriteOptions options{(seed & 1) != 0, (seed & 2) != 0};
            const RewriteResult fast = engine.RewriteSpun(text, options);
            const RewriteResult literal = quorvane::testing::LiteralRewrite(rules, text, options);
            std::string listing;
            for (const auto& r : rules.lstReglas()) listing += r + "\n";
            ASSERT_EQ(fast.spintax, literal.spintax) << "seed " << seed << "\nrules:\n"
                                                     << listing << "text: [" << text << "]";
            ASSERT_EQ(fast.Report(), literal.Report())
                << "seed " << seed << " text: [" << text << "]";
        }
    }
}

// The pieces of a long text, one after the other, and the counts.
RewriteResult InPieces(const RewriteEngine& engine, std::string_view text,
                       const RewriteOptions& options, std::vector<std::string>* pieces) {
    RewriteResult counts = engine.RewriteSpunInPieces(
        text, options, [&](std::string_view piece) { pieces->emplace_back(piece); });
    for (const std::string& piece : *pieces) counts.spintax += piece;
    return counts;
}

TEST(RewriteEngine, ALongTextRewrittenInPiecesIsTheWholeRewrite) {
    for (std::uint64_t seed = 0; seed < 24; ++seed) {
        CaseMaker make(seed);
        const RuleBase rules(make.Rules());
        const RewriteEngine engine(rules);
        // Lines of generated text past three pieces, then one line longer
        // than a piece, then a few more.
        std::string text;
        while (text.size() < 3 * RewriteEngine::kPieceBytes) text += make.Text() + "\n";
        std::string line;
        while (line.size() < 2 * RewriteEngine::kPieceBytes) line += " " + make.Text();
        std::replace(line.begin(), line.end(), '\n', ' ');
        text += line;
        for (int k = 0; k < 40; ++k) text += "\n" + make.Text();
        // The same with a "%" only in the first piece: the others take the
        // writer's way for texts without one.
        std::string percent_first = text;
        std::erase(percent_first, '%');
        percent_first.insert(0, " 50% off\n");
        const RewriteOptions options{(seed & 1) != 0, (seed & 2) != 0};
        for (const std::string& t : {text, percent_first}) {
            std::vector<std::string> pieces;
            const RewriteResult whole = engine.RewriteSpun(t, options);
            const RewriteResult pieced = InPieces(engine, t, options, &pieces);
            ASSERT_EQ(pieced.spintax, whole.spintax) << "seed " << seed;
            EXPECT_EQ(pieced.Report(), whole.Report()) << "seed " << seed;
            ASSERT_GE(pieces.size(), 5u) << "seed " << seed;
            for (std::size_t k = 0; k + 1 < pieces.size(); ++k)
                EXPECT_TRUE(pieces[k].ends_with('\n')) << "seed " << seed << " piece " << k;
        }
    }
}

// The rewrite command's way through a long text: spintax of its own spun
// first, then each piece spun as it is made while every group pairs its
// braces, or the whole spintax gathered and spun when a rule line opens a
// brace too many. Either way the variant is the spin of Reescribir's whole
// spintax with the same generator, whatever the dressing.
TEST(RewriteEngine, ALongTextSpunInPiecesIsTheSpinOfItsWholeSpintax) {
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        CaseMaker make(seed);
        std::vector<std::string> lines = make.Rules();
        lines.push_back("{ran|{went|{fled}}}");
        // A group that opens a brace in the first piece, and one that
        // closes it pieces later.
        if (seed % 2 == 1) lines.insert(lines.end(), {"{zorp|{left}", "{blip|gone}}"});
        const RewriteEngine engine{RuleBase(lines)};
        std::string text = "{a|b} {{c|d}|e} zorp.\n";
        while (text.size() < 3 * RewriteEngine::kPieceBytes) text += make.Text() + " ran.\n";
        text += "Then blip.\n";
        const RewriteOptions options{(seed & 2) != 0, (seed & 4) != 0};
        for (const bool spin : {false, true}) {
            kit::Random whole_random(seed), pieces_random(seed);
            const RewriteResult whole = engine.Reescribir(text, whole_random, options);
            const std::string want = spin ? kit::Spin(whole.spintax, whole_random) : whole.spintax;
            std::string got;
            const RewriteResult counts = engine.ReescribirInPieces(
                text, pieces_random, options, spin, [&](std::string_view piece) { got += piece; });
            EXPECT_EQ(counts.Report(), whole.Report()) << "seed " << seed;
            ASSERT_EQ(got.size(), want.size()) << "seed " << seed << " spin " << spin;
            EXPECT_TRUE(got == want) << "seed " << seed << " spin " << spin;
        }
    }
}

TEST(RewriteEngine, SaysWhetherItsGroupsPairTheirBraces) {
    const struct {
        std::vector<std::string> rules;
        bool paired;
    } cases[] = {
        {{"{big|large}", "{a|{b|c}}"}, true},
        {{"big|large"}, true},
        {{}, true},
        {{"{big|large}", "{open|{wide}"}, false},
        {{"{shut|closed}}"}, false},
        {{"}a|b{"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RewriteEngine(RuleBase(c.rules)).GroupsPairTheirBraces(), c.paired)
            << (c.rules.empty() ? "" : c.rules.back());
    }
}

TEST(RewriteEngine, PiecesWriteTypographicApostrophesOnlyWhenTheWholeTextDoes) {
    const RewriteEngine engine(RuleBase({"{do not|don't}"}));
    std::string curly;
    while (curly.size() < 2 * RewriteEngine::kPieceBytes)
        curly += "We do not know what it\xE2\x80\x99s for.\n";
    for (const std::string& text : {curly, curly + "It's what we do not say.\n"}) {
        std::vector<std::string> pieces;
        const RewriteResult pieced = InPieces(engine, text, {}, &pieces);
        EXPECT_EQ(pieced.spintax, engine.RewriteSpun(text).spintax);
        EXPECT_GE(pieces.size(), 2u);
    }
    std::vector<std::string> pieces;
    EXPECT_EQ(InPieces(engine, curly, {}, &pieces).spintax.substr(0, 42),
              "We {don\xE2\x80\x99t} know what it\xE2\x80\x99s for.\nWe {don");
}

}  // namespace
}  // namespace quorvane::rewrite
