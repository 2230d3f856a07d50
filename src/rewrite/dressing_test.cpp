/*
 * Checks the two halves of dressing apart, each against a table. The DressGroup rows take a
 * ready-made Dress and compare the whole group written; the DressFor rows give the text before the
 * blank, the match and the options, and compare only the capitals chosen. A change to how DressFor
 * sets original_first would therefore not show here.
 */
#include "rewrite/dressing.h"

#include <gtest/gtest.h>

namespace quorvane::rewrite {
namespace {

TEST(DressGroup, Table) {
    // The braces fill Dress in field order, capitals and then original_first, so reordering its
    // fields would change what these constants mean.
    constexpr Dress kFirst{Capitals::kFirst, false};
    constexpr Dress kAll{Capitals::kAll, false};
    constexpr Dress kOriginal{Capitals::kAsRule, true};
    constexpr Dress kOriginalFirst{Capitals::kFirst, true};
    // The matched text is put in front before capitals are applied: with kOriginalFirst,
    // "{large|huge}" becomes "{Big|large|huge}" and then "{Big|Large|Huge}". For "BIG" the option
    // "big" is dropped because both lower-case to the same key, while the match keeps its own
    // spelling. "%%" is neither letter nor digit and so does not use up the start of an option.
    const struct {
        std::string_view group, matched;
        Dress dress;
        std::string_view dressed;
    } cases[] = {
        {"{large|huge}", "big", Dress{}, "{large|huge}"},
        {"{large|huge}", "Big", kFirst, "{Large|Huge}"},
        {"{large|huge}", "BIG", kAll, "{LARGE|HUGE}"},
        {"{large|huge}", "big", kOriginal, "{big|large|huge}"},
        {"{large|huge}", "Big", kOriginal, "{Big|large|huge}"},
        {"{large|huge}", "Big", kOriginalFirst, "{Big|Large|Huge}"},
        // Protected blanks, as the engine passes them.
        {"{in%%addition%%to|along%%with}", "As%%well%%as", kFirst,
         "{In%%addition%%to|Along%%with}"},
        // The first letter past an apostrophe; a digit first leaves the option.
        {"{'cause|because}", "Since", kFirst, "{'Cause|Because}"},
        {"{3d|three-d}", "Solid", kFirst, "{3d|Three-d}"},
        // ICU's mappings: the title case of a digraph, letters past ASCII.
        {"{\xC7\x86" "em}", "X", kFirst, "{\xC7\x85" "em}"},
        {"{\xC3\xA9t\xC3\xA9|summer}", "FALL", kAll, "{\xC3\x89T\xC3\x89|SUMMER}"},
        // A guard's one option that is the matched text stays one option.
        {"{not%%nearly}", "Not%%nearly", kOriginalFirst, "{Not%%nearly}"},
        {"{big|large}", "BIG", kOriginal, "{BIG|large}"},
        // Braces inside: the matched text goes in front of it all.
        {"{a|{b}|c}", "x", kOriginal, "{x|a|{b}|c}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DressGroup(c.group, c.matched, c.dress), c.dressed) << c.group << " " << c.matched;
    }
}

TEST(DressFor, SentenceStartsAndCapitals) {
    const RewriteOptions none;
    const RewriteOptions capitals{true, false};
    // `before` stops short of the blank, so no row ends in a space. With `none`, "BIG" after a
    // full stop gets only kFirst, since kAll needs keep_capitals. With `capitals`, "I" has one
    // letter, under the two AllCapitals asks for, and gets kFirst, while "I'M" has two and gets
    // kAll. A lone quote gives kAsRule because nothing stands before it that could end a sentence.
    const struct {
        std::string_view before, matched;
        RewriteOptions options;
        Capitals capitals;
    } cases[] = {
        {"It rained.", "Big", none, Capitals::kFirst},
        {"Really!", "Big", none, Capitals::kFirst},
        {"Really?", "Big", none, Capitals::kFirst},
        {"\"Stop.\"", "Big", none, Capitals::kFirst},
        {"He said \xE2\x80\x9CStop!\xE2\x80\x9D", "Big", none, Capitals::kFirst},
        {"\xE2\x80\x98Stop.\xE2\x80\x99", "Big", none, Capitals::kFirst},
        {"It rained.", "big", none, Capitals::kAsRule},
        {"a", "Big", none, Capitals::kAsRule},
        {"It rained,", "Big", none, Capitals::kAsRule},
        {"He asked:", "What's", none, Capitals::kFirst},
        {"He asked: \"Why?\"", "Big", none, Capitals::kFirst},
        {"It rained;", "Big", none, Capitals::kAsRule},
        {"\"", "Big", none, Capitals::kAsRule},
        {"", "Big", none, Capitals::kAsRule},
        {"It rained.", "BIG", none, Capitals::kFirst},
        {"a", "Big", capitals, Capitals::kFirst},
        {"a", "BIG", capitals, Capitals::kAll},
        {"a", "I'M", capitals, Capitals::kAll},
        {"a", "I", capitals, Capitals::kFirst},
        {"a", "big", capitals, Capitals::kAsRule},
        {"a", "\xC3\x89T\xC3\x89", capitals, Capitals::kAll},
        {"It rained.", "\xC3\x89t\xC3\xA9", none, Capitals::kFirst},
    };
    for (const auto& c : cases) {
        // The matched text is printed with its context in brackets, since several rows share the
        // same match.
        EXPECT_EQ(DressFor(c.before, c.matched, c.options).capitals, c.capitals)
            << "[" << c.before << "] " << c.matched;
    }
}

}  // namespace
}  // namespace quorvane::rewrite
