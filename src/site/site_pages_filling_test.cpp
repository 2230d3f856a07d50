// What a page is filled with: the tags of the template, row by row, the
// opt-in block, the line breaks and the emphasis and quotes of a body.
#include "site/site_pages.h"

#include <gtest/gtest.h>

#include "kit/text_kit.h"
#include "kit/tool_kit.h"
#include "support/tag_reference.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

using quorvane::testing::ReadAll;

// Each case sets one row's value and checks the filled text exactly. Most put tag text, or half of
// a tag, into a value, where it must come out as written, since only tags of the template's own
// text count. In "#FOOTERTEXT#SITENAME#" the two tags share the middle "#": row 1 takes it before
// row 9 is looked for, which leaves "#FOOTERTEXT" followed by "S".
TEST(TagPlan, FillsEachTagOfTheTemplateOnce) {
    const struct {
        const char* name;
        const char* tmpl;
        int row;  // the row whose value is set (from 1)
        const char* value;
        const char* want;
    } cases[] = {
        {"a later row's tag in a value stays literal", "[#SITENAME#]", 1, "#FOOTERTEXT#",
         "[#FOOTERTEXT#]"},
        {"an earlier row's tag in a value stays literal", "[#FOOTERTEXT#]", 9, "#SITENAME#",
         "[#SITENAME#]"},
        {"a value's own tag stays literal", "[#OC#]", 26, "#OC#", "[#OC#]"},
        {"markup passes unescaped", "<h1>#SITENAME#</h1>", 1, "<b>x</b> & \"y\"",
         "<h1><b>x</b> & \"y\"</h1>"},
        {"a tag twice", "#SITENAME#|#SITENAME#", 1, "S", "S|S"},
        {"#ADCTA# is not part of #ADCTA_URL#", "#ADCTA#/#ADCTA_URL#", 6, "Go", "Go/U"},
        {"unknown tags pass", "#NOTATAG# #sitename#", 1, "S", "#NOTATAG# #sitename#"},
        {"of two overlapping tags the earlier row's is filled", "#FOOTERTEXT#SITENAME#", 1, "S",
         "#FOOTERTEXTS"},
        {"a value ending in \"#\" makes no tag with the text after it", "x#ARTICLE_TITLE#OC#", 14,
         " #", "x #OC#"},
        {"nor one starting with it", "x##ARTICLE_TITLE#y", 14, "OC# ", "x#OC# y"},
        {"nor with text on both sides", "#O#ARTICLE_TITLE#y", 14, "C# ", "#OC# y"},
        {"nor tag-name letters alone", "#ARTICLE#ARTICLE_TITLE#_1#", 14, "TITLE",
         "#ARTICLETITLE_1#"},
        {"nor an empty value", "#O#ARTICLE_TITLE#C#", 14, "", "#OC#"},
        {"a reference passes", "x##ARTICLE_TITLE#y", 14, "It&#39;s ", "x#It&#39;s y"},
    };
    // The preset values show when a tag brought by a value is wrongly filled: "[#FOOTERTEXT#]"
    // would then come out as "[F]".
    for (const auto& c : cases) {
        std::array<std::string, kTags.size()> values;
        values[8] = "F";     // #FOOTERTEXT#
        values[6] = "U";     // #ADCTA_URL#
        values[16] = "T1";   // #ARTICLETITLE_1#
        values[25] = "OPT";  // #OC#
        // Set after the presets, so that a case for row 9 or 26 replaces the preset of its own
        // row. Rows count from 1 and the array from 0, so row 26 is values[25].
        values[c.row - 1] = c.value;
        EXPECT_EQ(TagPlan(c.tmpl, 1, 26).Fill(values), c.want) << c.name;
    }
}

// The rows applied one after the other over the whole text, as pages were
// once filled.
std::string SubstituteTagsLiterally(std::string text,
                                    const std::array<std::string, kTags.size()>& values, int first,
                                    int last) {
    // Each row searches the text the rows before it left, so the order matters. "#OC#" brought by
    // row 14 is found when row 26 comes, while "#SITENAME#" brought by row 9 stays, because row 1
    // is already done.
    for (int row = first; row <= last; ++row)
        text = kit::Replace(text, kTags[row - 1], values[row - 1], 0);
    return text;
}

// Random templates are filled by the plan and by two references. The page must equal the one-pass
// reference in every round, and the rows applied in turn only when no value made a tag, since that
// is where the two ways of filling may part.
TEST(TagPlan, SameAsTheRowsInTurnUnlessAValueMakesATag) {
    // Pieces that join into tags around values: "#ARTICLE" + "TITLE" + "_1#"
    // is "#ARTICLETITLE_1#" once row 14 has put "TITLE" in.
    const std::string pieces[] = {"#",
                                  "#ARTICLE",
                                  "TITLE",
                                  "_1#",
                                  "#ARTICLE_TITLE#",
                                  "#ARTICLETITLE_1#",
                                  "#ARTICLE_CONTENT#",
                                  "#READMORE#",
                                  "READMORE",
                                  "#READ",
                                  "MORE#",
                                  "#OC#",
                                  "OC",
                                  "#ARTICLELINK_1#",
                                  "ARTICLES_HEADLINE#",
                                  "#FOOTERTEXT#",
                                  "#SITENAME#",
                                  "<p>",
                                  "x y",
                                  "\x01",
                                  "\n"};
    // Values with "#" that can start or end no tag ("&#39;", "x#y"); now and
    // then, below, one with a tag or a "#" that can make one.
    const std::string value_pieces[] = {"",
                                        "TITLE",
                                        "A",
                                        "_1",
                                        "OC",
                                        "Read more",
                                        "b",
                                        "&#39;",
                                        "x#y",
                                        "&#34;OC",
                                        "a long value of more than nineteen bytes"};
    // Some of these hold a whole tag. Others need their neighbours: "#OC" becomes a tag only when
    // the text after it starts with "#".
    const std::string risky[] = {"#OC#",   "#",   "A#",         "OC# ",
                                 "x#OC#y", "#OC", "#READMORE#", "#ARTICLE_CONTENT#"};
    // One generator feeds the values, the templates and the row ranges, so an added or moved draw
    // shifts all later ones and with them the two counts checked at the end.
    kit::Random random(23);
    // The count is the number of entries in the list, as the draw is used as an index into it.
    // Zero parts give an empty text.
    auto text_of = [&](const auto& from, std::size_t count, std::uint32_t parts) {
        std::string text;
        for (std::uint32_t i = 0; i < parts; ++i) text += from[random.RandomNumber(count)];
        return text;
    };
    int same = 0;
    int changed = 0;
    for (int round = 0; round < 8000; ++round) {
        std::array<std::string, kTags.size()> values;
        // A value joins none, one or two pieces, so empty values are met as well. The longest tag,
        // "#ARTICLES_HEADLINE#", has nineteen characters, so no tag can reach from one side of the
        // long piece to the other.
        for (std::string& v : values)
            v = text_of(value_pieces, std::size(value_pieces), random.RandomNumber(3));
        // About half of the rounds get one risky text, added to the end of a value in rows 1 to
        // 26. The right side of += is evaluated first, so the text is drawn before the row;
        // splitting the statement the other way round would change the sequence of draws.
        if (random.RandomNumber(2) == 0)
            values[random.RandomNumber(26)] += risky[random.RandomNumber(std::size(risky))];
        const std::string tmpl = text_of(pieces, std::size(pieces), 2 + random.RandomNumber(12));
        // The plan starts at one of rows 1 to 15 and ends at one of rows 20 to 26. Tags outside
        // that range must stay in the page as they are: "#SITENAME#" is filled only when the first
        // row is 1, and "#OC#" only when the last is 26.
        const int first = 1 + static_cast<int>(random.RandomNumber(15));
        const int last = 20 + static_cast<int>(random.RandomNumber(7));
        const auto ref = testing::SubstituteTagsBothWays(tmpl, values, first, last);
        // The reference of the rows in turn is the rows in turn.
        ASSERT_EQ(ref.rows_in_turn, SubstituteTagsLiterally(tmpl, values, first, last)) << tmpl;
        const std::string page = TagPlan(tmpl, first, last).Fill(values);
        EXPECT_EQ(page, ref.one_pass)
            << "template: " << tmpl << " rows " << first << " to " << last;
        // A tag made by a value need not alter the result, so the second count takes only pages
        // that really differ from the rows in turn.
        if (!ref.value_made_a_tag) {
            EXPECT_EQ(page, ref.rows_in_turn) << "template: " << tmpl;
            ++same;
        } else if (page != ref.rows_in_turn) {
            ++changed;
        }
    }
    // Both kinds of page are met.
    EXPECT_GT(same, 2000);
    // Without these floors the test could pass while one of the two branches was hardly ever
    // reached, for instance after a change to the lists of pieces.
    EXPECT_GT(changed, 50);
}

// Every value ends in "#OC#", so a fixed value that was searched again when row 26 is filled would
// show "v26" inside it.
TEST(TagPlan, FixedRowsFillAsTheRestDo) {
    const std::string tmpl = "#SITENAME#|#ARTICLE_TITLE#|#FOOTERTEXT##SITENAME#|#OC#";
    std::array<std::string, kTags.size()> values;
    for (int row = 1; row <= 26; ++row) values[row - 1] = "v" + std::to_string(row) + "#OC#";
    // These are views of the strings in the values array, and rows 10 and up stay empty views.
    // They may be read only until those strings change.
    TagValues settings;
    for (int row = 1; row <= 9; ++row) settings[row - 1] = values[row - 1];
    TagPlan fixed(tmpl, 1, 26);
    fixed.FixRows(settings, 9);
    // Changing the strings after the rows are fixed proves that the plan keeps its own text: if
    // row 1 were read again, the page would start with "v1#OC#not read". The views in settings may
    // no longer be valid from here on.
    for (int row = 1; row <= 9; ++row) values[row - 1] += "not read";
    // The fixed rows keep the values they were given.
    EXPECT_EQ(fixed.Fill(values), "v1#OC#|v14#OC#|v9#OC#v1#OC#|v26#OC#");
}

TEST(TagPlan, FillsThePagesOfTheShippedTemplatesAsTheRowsInTurn) {
    std::array<std::string, kTags.size()> values;
    for (int row = 1; row <= 26; ++row) values[row - 1] = "value of row " + std::to_string(row);
    // A body with quotes, which the formatting turns into "&#39;" and "&#34;".
    values[14] = "It&#39;s &#34;quoted&#34;.<br><br>\n";
    TagValues settings;
    for (int row = 1; row <= 9; ++row) settings[row - 1] = values[row - 1];
    for (const char* name :
         {"template1/index.html", "template1/article.html", "template1_novideo/index.html",
          "template1_novideo/article.html", "template2/index.html", "template2/article.html"}) {
        const std::string tmpl =
            ReadAll(std::filesystem::path(QUORVANE_SOURCE_DIR) / "data" / name);
        // An empty template would fill to an empty page both ways and prove nothing. A failure
        // here ends the whole test, so the templates after it are not tried.
        ASSERT_FALSE(tmpl.empty()) << name;
        TagPlan plan(tmpl, 1, 26);
        plan.FixRows(settings, 9);
        const auto ref = testing::SubstituteTagsBothWays(tmpl, values, 1, 26);
        // This is the condition for the comparison below: only when no value makes a tag must one
        // pass and the rows in turn agree.
        EXPECT_FALSE(ref.value_made_a_tag) << name;
        EXPECT_EQ(plan.Fill(values), ref.rows_in_turn) << name;
    }
}

// Where phrases overlap, the earlier row wins, not the leftmost phrase. In "not necessaryou must"
// the row of "you must" comes first and takes the "y", so the result is "not necessar<b>you
// must</b>".
TEST(EmphasisAndQuotes, SameAsEveryRowInTurnOverTheWholeText) {
    // The two tables row after row, each over the whole text.
    const std::pair<const char*, const char*> rows[] = {
        {"is very important", "<b>is very important</b>"},
        {"is important", "<b>is important</b>"},
        {"never", "<b>never</b>"},
        {"extremely", "<u>extremely</u>"},
        {"highly", "<u>highly</u>"},
        {"to consider", "<b>to consider</b>"},
        {"you need the ability", "<b>you need the ability</b>"},
        {"you must", "<b>you must</b>"},
        {"Step one:", "<b>Step one:</b>"},
        {"Step two:", "<b>Step two:</b>"},
        {"Step three:", "<b>Step three:</b>"},
        {"freedom", "<u>freedom</u>"},
        {"nothing to do", "<u>nothing to do</u>"},
        {"not necessary", "<u>not necessary</u>"},
        {"i love", "<u>i love</u>"},
        {"'", "&#39;"},
        {"\"", "&#34;"},
        {"\xE2\x80\x9C", "&#34;"},
        {"\xE2\x80\x9D", "&#34;"},
        {"\xE2\x80\x99", "&#39;"}};
    // The one-pass replacement rests on this: no row holds a byte that
    // begins or ends what a replacement adds.
    for (const auto& [find, replacement] : rows) {
        EXPECT_EQ(std::string_view(find).find_first_of("<>&;"), std::string_view::npos) << find;
    }
    // The curly quotes are cut before their last byte, so whole quotes arise only when two pieces
    // meet, and stray halves must pass unchanged.
    const std::string pieces[] = {
        "is ", "very ", "important", "never", "ever", "extremely", "high", "ly", "to ", "consider",
        "you ", "need ", "the ability", "must", "Step ", "one:", "two:", "three:", "freedom",
        "nothing ", "do", "not ", "necessary", "i ", "love", "'", "\"", "\xE2\x80", "\x9C", "\x9D",
        "\x99", "<b>", "&#", "x",
        // Cut rows, so that occurrences overlap: "not
        // necessaryou must", "i lovextremely".
        "necessar", "i lov", "extremel", "you mus", "is importan", "abilit", "\r\n"};
    kit::Random random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // The number of pieces is drawn once, from 0 to 11, so the empty text is tried too.
        for (std::uint32_t n = random.RandomNumber(12); n > 0; --n)
            text += pieces[random.RandomNumber(std::size(pieces))];
        std::string want = text;
        for (const auto& [find, replacement] : rows)
            want = kit::Replace(want, find, replacement, 0);
        EXPECT_EQ(ApplyEmphasisAndQuotes(text), want) << text;
    }
}

TEST(OptIn, Block) {
    // Without a code there is no block at all, not an empty centred one. A given code is wrapped
    // as it is, its line breaks included.
    EXPECT_EQ(OptInBlock(""), "");
    EXPECT_EQ(OptInBlock("<form>\r\n</form>"), "<br><center><form>\r\n</form></center><br><br>");
}

TEST(LineBreaks, EveryKindBecomesBreaks) {
    EXPECT_EQ(LineBreaksToHtml("a\r\nb\nc\rd\r\n"), "a<br><br>\nb<br><br>\nc<br><br>\nd<br><br>\n");
    EXPECT_EQ(LineBreaksToHtml("no break"), "no break");
    EXPECT_EQ(LineBreaksToHtml(""), "");
    // Read from the left this is CR, CRLF, LF, CR: four breaks from five bytes.
    EXPECT_EQ(LineBreaksToHtml("\r\r\n\n\r"), "<br><br>\n<br><br>\n<br><br>\n<br><br>\n");
}

TEST(LineBreaks, SameAsByteByByte) {
    auto byte_by_byte = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') {
                out += text[i];
                continue;
            }
            out += "<br><br>\n";
            // The LF of a CRLF is skipped so that the pair counts once. The length check covers a
            // CR at the very end, and LF followed by CR remains two breaks.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        return out;
    };
    // Pieces also pair up where they meet: "\r" followed by "\n" is one CRLF, so breaks are
    // counted on the joined text and not by piece.
    const std::string pieces[] = {"\r", "\n", "\r\n", "\n\r", "a", "line of text", ""};
    kit::Random random(9);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (std::uint32_t n = random.RandomNumber(16); n > 0; --n)
            text += pieces[random.RandomNumber(std::size(pieces))];
        EXPECT_EQ(LineBreaksToHtml(text), byte_by_byte(text)) << text;
    }
}

// Phrases match by exact case and also inside words, so "nevertheless" is marked and "Never" is
// not. Of the curly quotes, the left single one (ending in 98) has no row and stays, while the
// right single one becomes "&#39;".
TEST(EmphasisAndQuotes, Table) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"It is very important to consider it.",
         "It <b>is very important</b> <b>to consider</b> it."},
        {"nevertheless", "<b>never</b>theless"},
        {"Never say never", "Never say <b>never</b>"},
        {"you need to consider", "you need <b>to consider</b>"},
        {"is important, extremely highly", "<b>is important</b>, <u>extremely</u> <u>highly</u>"},
        {"Step one: go. Step two: stay. Step three: rest.",
         "<b>Step one:</b> go. <b>Step two:</b> stay. <b>Step three:</b> rest."},
        {"you must, you need the ability", "<b>you must</b>, <b>you need the ability</b>"},
        {"freedom, nothing to do, not necessary, i love",
         "<u>freedom</u>, <u>nothing to do</u>, <u>not necessary</u>, <u>i love</u>"},
        {"don't \"say\" \xE2\x80\x9Cit\xE2\x80\x9D \xE2\x80\x98so\xE2\x80\x99",
         "don&#39;t &#34;say&#34; &#34;it&#34; \xE2\x80\x98so&#39;"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplyEmphasisAndQuotes(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace quorvane::site
