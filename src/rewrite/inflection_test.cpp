/*
 * Checks the spelling rules, the choice of the inflected word in a phrase, the way back from a
 * form to its bases, and the copying of letter case, with a table of words for each. The results
 * are compared exactly, so a changed rule in Inflect can also alter the bases expected from
 * BaseForms.
 */
#include "rewrite/inflection.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane::rewrite {
namespace {

TEST(Inflect, SpellingRules) {
    // The rows reach different branches: box and fix both end in x, which takes -es but is not
    // doubled before -ed; stop doubles where open does not; see keeps the e that make loses.
    struct {
        const char* base;
        Inflection kind;
        const char* form;
    } cases[] = {
        {"dog", Inflection::kS, "dogs"},          {"box", Inflection::kS, "boxes"},
        {"church", Inflection::kS, "churches"},   {"carry", Inflection::kS, "carries"},
        {"play", Inflection::kS, "plays"},        {"walk", Inflection::kPast, "walked"},
        {"stop", Inflection::kPast, "stopped"},   {"open", Inflection::kPast, "opened"},
        {"purchase", Inflection::kPast, "purchased"}, {"try", Inflection::kPast, "tried"},
        {"visit", Inflection::kIng, "visiting"}, {"make", Inflection::kIng, "making"},
        {"see", Inflection::kIng, "seeing"},      {"die", Inflection::kIng, "dying"},
        {"big", Inflection::kComparative, "bigger"}, {"large", Inflection::kComparative, "larger"},
        {"happy", Inflection::kSuperlative, "happiest"}, {"quick", Inflection::kSuperlative, "quickest"},
        {"fix", Inflection::kPast, "fixed"},      {"word", Inflection::kNone, "word"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Inflect(c.base, c.kind), c.form) << c.base;
    }
}

TEST(Inflect, PhrasesTakeTheEndingOnTheirHead) {
    // "give up" and "car park" take the same ending on different words, because only up is a
    // particle; large has no blank and goes straight to Inflect.
    struct {
        const char* phrase;
        Inflection kind;
        const char* form;
    } cases[] = {
        {"look up", Inflection::kPast, "looked up"},
        {"set about", Inflection::kIng, "setting about"},
        {"give up", Inflection::kS, "gives up"},
        {"car park", Inflection::kS, "car parks"},
        {"business firm", Inflection::kS, "business firms"},
        {"large", Inflection::kComparative, "larger"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InflectPhrase(c.phrase, c.kind), c.form) << c.phrase;
    }
}

std::string Describe(const std::vector<BaseForm>& forms) {
    std::string out;
    for (const BaseForm& f : forms) {
        // The kind is written as its number and the bases in the order found, so reordering
        // Inflection or the table of endings breaks the expected strings.
        out += (out.empty() ? "" : " ") + f.base + "/" + std::to_string(static_cast<int>(f.kind));
    }
    return out;
}

// Every base whose form is the word, word or not, so that a table can pick
// the one it knows.
TEST(BaseForms, EveryBaseThatGivesTheForm) {
    // stopped shows the order of guesses: the bare stem (stopp), the stem less its doubled letter
    // (stop), then the stem with e (stoppe).
    struct {
        const char* form;
        const char* bases;  // base/kind, kind as numbered in Inflection
    } cases[] = {
        {"dogs", "dog/1"},
        {"carries", "carry/1 carrie/1"},
        {"boxes", "box/1 boxe/1"},
        {"walked", "walk/2 walke/2"},
        {"purchased", "purchas/2 purchase/2"},
        {"stopped", "stopp/2 stop/2 stoppe/2"},
        {"making", "make/3"},
        {"dying", "die/3 dy/3"},
        {"bigger", "bigg/4 big/4 bigge/4"},
        {"happiest", "happy/5 happi/5 happie/5"},
        {"larger", "larg/4 large/4"},
        {"dog", ""},
        {"is", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(BaseForms(c.form)), c.bases) << c.form;
    }
}

TEST(MatchCase, TakesTheSelectedWordsCase) {
    // Case is taken from the model as a whole, not word by word, so "Big Deal" raises only the
    // first letter of "great deal".
    struct {
        const char* model;
        const char* text;
        const char* out;
    } cases[] = {
        {"big", "large", "large"},
        {"Big", "large", "Large"},
        {"BIG", "large", "LARGE"},
        {"Big Deal", "great deal", "Great deal"},
        {"I", "me", "Me"},
        {"Écrit", "élan", "Élan"},
        {"bIG", "large", "large"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchCase(c.model, c.text), c.out) << c.model << " " << c.text;
    }
}

}  // namespace
}  // namespace quorvane::rewrite
