/*
 * Checks Replace against a table of inputs and wanted results, then against a long text made of
 * near misses. The modes are ints, so the calls go through the inline overload in the header,
 * which maps 1 to kIgnoreCase and other numbers to kExact. Bytes past ASCII are hex escapes; a
 * literal is split after an escape when the next letter is itself a hex digit, which would
 * otherwise be read as part of it.
 */
#include "kit/text_kit.h"

#include <gtest/gtest.h>

namespace quorvane::kit {
namespace {

struct ReplaceCase {
    const char* text;
    const char* find;
    const char* replacement;
    int mode;
    const char* want;
};

TEST(TextKitReplace, Table) {
    // In "aaa" the match takes bytes 0 and 1 and the search goes on at 2, where a lone "a" is too
    // short for "aa": hence "ba". The Kelvin sign row matches three bytes of text with the
    // one-byte "k", so a match may differ in length from `find`.
    const ReplaceCase cases[] = {
        {"a big dog", "big", "large", 0, "a large dog"},
        {"a Big dog", "big", "large", 0, "a Big dog"},
        {"a Big dog", "big", "large", 1, "a large dog"},
        {"BIG big Big", "bIg", "x", 1, "x x x"},
        {"aaa", "aa", "b", 0, "ba"},
        {"aaaa", "aa", "b", 0, "bb"},
        {"aaa", "aa", "b", 1, "ba"},
        {"abc", "", "x", 0, "abc"},
        {"abc", "", "x", 1, "abc"},
        {"", "a", "x", 1, ""},
        {"ab", "abc", "x", 0, "ab"},
        {"aa", "a", "aa", 0, "aaaa"},  // replaced text is not searched again
        {"aa", "A", "aa", 1, "aaaa"},
        {"\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89", "\xC3\xA9t\xC3\xA9", "x", 1, "x x"},  // Été étÉ
        {"\xC3\x9C"
         "ber \xC3\xBC"
         "ber",
         "\xC3\xBC"
         "ber",
         "over", 1, "over over"},  // Über über
        {"\xC3\x9C"
         "ber \xC3\xBC"
         "ber",
         "\xC3\xBC"
         "ber",
         "over", 0,
         "\xC3\x9C"
         "ber over"},
        {"\xE2\x84\xAA"
         "ey",
         "key", "x", 1, "x"},  // Kelvin sign lower-cases to k
        {"a\\\\b\\\\c", "\\\\", "\\", 0, "a\\b\\c"},
        {"x%%y%%%z", "%%", " ", 1, "x y %z"},
        {"\xFF"
         "abc\xFF",
         "B", "-", 1,
         "\xFF"
         "a-c\xFF"},  // stray bytes pass through
        {"ab\xC3", "\xC3", "!", 0, "ab!"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(Replace(c.text, c.find, c.replacement, c.mode), c.want)
            << "text=" << c.text << " find=" << c.find << " mode=" << c.mode;
    }
}

TEST(TextKitReplace, LinearOnAdversarialInput) {
    // Near misses everywhere: a quadratic search would take minutes here.
    const std::string text(2'000'000, 'a');
    // The text holds no "b", so each of the 1,950,000 places where `find` fits agrees for 50,000
    // characters and then fails. Comparing afresh at each would take nearly 10^11 steps.
    const std::string find = std::string(50'000, 'a') + "b";
    EXPECT_EQ(Replace(text, find, "x", 1), text);
    EXPECT_EQ(Replace(text, find, "x", 0), text);
}

}  // namespace
}  // namespace quorvane::kit
