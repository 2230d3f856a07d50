#include "kit/unicode.h"

#include <gtest/gtest.h>

namespace quorvane::kit {
namespace {

TEST(Unicode, LowerCaseTable) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"ABC def", "abc def"},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},  // ÉTÉ
        {"\xC3\x9C"
         "BER",
         "\xC3\xBC"
         "ber"},                                                   // ÜBER
        {"\xCE\xA3\xCE\x99\xCE\xA3", "\xCF\x83\xCE\xB9\xCF\x83"},  // ΣΙΣ -> σισ
        {"a\xFF"
         "B",
         "a\xFF"
         "b"},                             // a stray byte stays
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // €
    };
    for (const auto& c : cases) EXPECT_EQ(LowerCase(c.in), c.want) << c.in;
}

TEST(Unicode, ValidityAndRoundTrip) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));      // cut off
    EXPECT_FALSE(IsValidUtf8("\x93quoted\x94"));
    // Long ASCII runs are checked sixteen bytes at a time: a bad byte or a
    // cut-off sequence at each place of such a run and of the bytes after it.
    const std::string run(40, 'a');
    for (std::size_t at = 0; at <= run.size(); ++at) {
        std::string text = run;
        EXPECT_TRUE(IsValidUtf8(text.insert(at, "\xC3\xA9"))) << at;
        text = run;
        EXPECT_FALSE(IsValidUtf8(text.insert(at, "\x93"))) << at;
        text = run;
        EXPECT_FALSE(IsValidUtf8(text.insert(at, "\xE2\x82"))) << at;
    }
    std::string out;
    for (char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600', char32_t{kRawByteBase + 0x93}})
        AppendUtf8(out, c);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x93");
}

}  // namespace
}  // namespace quorvane::kit
