#include "rewrite/suggestions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "rewrite/rule_base.h"

namespace quorvane::rewrite {
namespace {

// A small table: "big" knows its neighbours, "walk" has no lines for its
// forms, "look for" is a phrase.
constexpr const char* kTable = R"(# a comment
[suggestions]
big: large 0.80, great 0.60, huge 0.55, enormous 0.50
bigger: larger 0.80
walk: stroll 0.70, hike 0.50, amble 0.40
look for: seek 0.75, search for 0.60
[counts]
=tokens 1000000
a 20000
large 500
great 600
huge 100
enormous 60
big 400
deal 200
dog 100
strolled 5
hiked 3
strolls 4
searching 9
seeking 7
[bigrams]
a large 40
a great 60
a huge 10
great deal 80
big deal 6
large dog 2
)";

std::string Show(const std::vector<Suggestion>& list) {
    std::string out;
    for (const Suggestion& s : list) {
        char score[16];
        std::snprintf(score, sizeof score, "%.2f", s.score);
        out += (out.empty() ? "" : ", ") + s.text + " " + score + (s.rewritten ? "*" : "");
    }
    return out;
}

// A copy would point into the file text of the table it was copied from.
static_assert(!std::is_copy_constructible_v<SuggestionTable>);
static_assert(std::is_move_constructible_v<SuggestionTable>);

SuggestionTable Table() {
    SuggestionTable table;
    std::string error;
    EXPECT_TRUE(table.Parse(kTable, "suggest.txt", &error)) << error;
    return table;
}

TEST(SuggestionTable, WordsFormsCaseAndPhrases) {
    const SuggestionTable table = Table();
    EXPECT_EQ(table.words(), 4u);
    EXPECT_EQ(table.bigrams(), 6u);
    struct {
        const char* word;
        const char* out;
    } cases[] = {
        {"big", "large 0.80, great 0.60, huge 0.55, enormous 0.50"},
        {"Big", "Large 0.80, Great 0.60, Huge 0.55, Enormous 0.50"},
        {"BIG", "LARGE 0.80, GREAT 0.60, HUGE 0.55, ENORMOUS 0.50"},
        {" big, ", "large 0.80, great 0.60, huge 0.55, enormous 0.50"},
        {"bigger", "larger 0.80"},              // a line of its own
        {"walked", "strolled 0.70, hiked 0.50"},  // amble: "ambled" is not in the corpora
        {"walks", "strolls 0.70"},
        {"walking", ""},                        // no form the corpora know
        {"look for", "seek 0.75, search for 0.60"},
        {"Look  for", "Seek 0.75, Search for 0.60"},
        {"looking for", ""},                    // phrases are not inflected
        {"dog", ""},
        {"42", ""},
        {"...", ""},
        {"", ""},
        {"one two three four five", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(table.Suggest(c.word)), c.out) << c.word;
    }
}

TEST(SuggestionTable, ContextReordersAndLeavesOut) {
    const SuggestionTable table = Table();
    struct {
        const char* word;
        const char* context;
        const char* out;
    } cases[] = {
        // "a large" and "large dog" are seen; "enormous" takes "an"
        {"big", "He has a big dog.", "large 0.92, great 0.66, huge 0.61"},
        // "great deal" is a set phrase: only what is seen beside "deal" stays
        {"big", "It was a big deal to us.", "great 0.76"},
        // punctuation between: no neighbour on that side
        {"big", "It was big, really.", "large 0.80, great 0.60, huge 0.55, enormous 0.50"},
        // the word is not in the sentence: no reordering
        {"big", "Nothing here.", "large 0.80, great 0.60, huge 0.55, enormous 0.50"},
        {"Big", "Big deal.", "Great 0.69"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(table.Suggest(c.word, c.context)), c.out) << c.word << " in " << c.context;
    }
}

TEST(SuggestionTable, MarksWhatTheRuleBaseRewrites) {
    SuggestionTable table = Table();
    // "Seek" is written with a capital, so the engine never matches it: only
    // "look for" of that rule is marked.
    table.MarkRewritten(RuleBase({"{large|huge}", "{Seek|look for}", "{not nearly}"}));
    EXPECT_EQ(Show(table.Suggest("big")), "large 0.80*, great 0.60, huge 0.55*, enormous 0.50");
    EXPECT_EQ(Show(table.Suggest("look for")), "seek 0.75, search for 0.60");
    EXPECT_TRUE(table.Rewritten("look for"));
    EXPECT_FALSE(table.Rewritten("great"));
}

TEST(SuggestionTable, BadFilesNameTheFileAndLine) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"big: large 0.8\n", "suggestions 's.txt' line 1: a line before [suggestions], [counts] or [bigrams]"},
        {"[words]\n", "suggestions 's.txt' line 1: unknown section [words]"},
        {"[suggestions]\n\nbig large 0.8\n", "suggestions 's.txt' line 3: expected 'word: candidate score, ...'"},
        {"[suggestions]\nbig: large\n", "suggestions 's.txt' line 2: 'large' is not a candidate and a score from 0 to 1"},
        {"[suggestions]\nbig: large 1.5\n", "suggestions 's.txt' line 2: 'large 1.5' is not a candidate and a score from 0 to 1"},
        {"[suggestions]\nbig: large 0.8,\n", "suggestions 's.txt' line 2: '' is not a candidate and a score from 0 to 1"},
        {"[suggestions]\nbig: large 0.8\nbig: huge 0.5\n", "suggestions 's.txt' line 3: 'big' has a line already"},
        {"[counts]\nlarge many\n", "suggestions 's.txt' line 2: expected 'word count'"},
        {"[bigrams]\ngreat 80\n", "suggestions 's.txt' line 2: expected 'first second count'"},
        {"[bigrams]\ngreat deal 80\n", "suggestions 's.txt': bigrams without '=tokens N' in [counts]"},
    };
    for (const auto& c : cases) {
        SuggestionTable table = Table();
        std::string error;
        EXPECT_FALSE(table.Parse(c.text, "s.txt", &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(table.words(), 0u) << c.text;
    }
}

TEST(SuggestionTable, MissingFile) {
    SuggestionTable table;
    std::string error;
    EXPECT_FALSE(table.Load("/nonexistent/suggest.txt", &error));
    EXPECT_EQ(error, "cannot read suggestions '/nonexistent/suggest.txt': No such file or directory");
}

}  // namespace
}  // namespace quorvane::rewrite
