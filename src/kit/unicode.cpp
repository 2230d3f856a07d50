/*
 * Decodes, encodes, validates and case-maps UTF-8 text one code point at a time. DecodeUtf8At is
 * the base: a byte that starts no valid sequence becomes a value of kRawByteBase or more with
 * length 1, and AppendUtf8 turns that value back into the byte. The mappings and classes settle
 * ASCII themselves and keep raw-byte values away from ICU, which answers for the rest. LowerCase
 * joins these steps, so malformed bytes come through it unchanged.
 */
#include "kit/unicode.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

namespace quorvane::kit {

CodePoint DecodeUtf8At(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t need = 0;
    char32_t value = 0;
    // The smallest value a sequence of this length may carry; anything lower is an overlong form.
    char32_t min = 0;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, value = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, value = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, value = b0 & 0x07, min = 0x10000;
    } else {
        return {kRawByteBase + b0, 1};
    }
    // The last byte needed is at i + need, so a sequence cut off by the end of the text yields its
    // lead byte alone.
    if (i + need >= s.size()) return {kRawByteBase + b0, 1};
    for (std::size_t k = 1; k <= need; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is consumed, so decoding resumes at the very next byte, which may
        // begin a character of its own.
        if ((b & 0xC0) != 0x80) return {kRawByteBase + b0, 1};
        // E2 82 AC grows from 0x2 to 0x82 to 0x20AC, the euro sign.
        value = (value << 6) | (b & 0x3F);
    }
    // Refuses E0 80 80 (overlong), ED A0 80 (the surrogate 0xD800) and F4 90 80 80 (0x110000,
    // which would collide with kRawByteBase).
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {kRawByteBase + b0, 1};
    }
    return {value, need + 1};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < kRawByteBase) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(c - kRawByteBase));
    }
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Sixteen ASCII bytes at a time: texts are mostly ASCII.
        std::uint64_t words[2];
        if (s.size() - i >= sizeof words) {
            // memcpy because the position in the text need not be aligned for a 64-bit read.
            std::memcpy(words, s.data() + i, sizeof words);
            // Every non-ASCII byte has its top bit set, so one mask over both words finds any,
            // whatever the byte order.
            if (((words[0] | words[1]) & 0x8080808080808080u) == 0) {
                i += sizeof words;
                continue;
            }
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const CodePoint cp = DecodeUtf8At(s, i);
        // Real characters end at 0x10FFFF, so this test alone tells a malformed byte from a
        // decoded one.
        if (cp.value >= kRawByteBase) return false;
        i += cp.length;
    }
    return true;
}

char32_t ToLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= kRawByteBase) return c;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

char32_t ToUpper(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c >= kRawByteBase) return c;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

char32_t ToTitle(char32_t c) {
    if (c < 0x80) return ToUpper(c);
    if (c >= kRawByteBase) return c;
    return static_cast<char32_t>(u_totitle(static_cast<UChar32>(c)));
}

bool IsCapital(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    if (c >= kRawByteBase) return false;
    const auto u = static_cast<UChar32>(c);
    return u_isupper(u) || u_istitle(u);
}

bool IsLowerCaseLetter(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z';
    if (c >= kRawByteBase) return false;
    return u_islower(static_cast<UChar32>(c));
}

bool IsLetter(char32_t c) {
    // Setting 0x20 folds capitals onto small letters; the neighbours "@" and "[" land on 0x60 and
    // 0x7B, just outside the range.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (c >= kRawByteBase) return false;
    return u_isalpha(static_cast<UChar32>(c));
}

bool IsDigit(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    if (c >= kRawByteBase) return false;
    return u_isdigit(static_cast<UChar32>(c));
}

std::string LowerCase(std::string_view s) {
    std::string out;
    // Only a first guess at the size: a mapping can change the byte length (the Kelvin sign's
    // three bytes become one "k"), so offsets in the result need not match those in `s`.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b));
            ++i;
            continue;
        }
        const CodePoint cp = DecodeUtf8At(s, i);
        AppendUtf8(out, ToLower(cp.value));
        i += cp.length;
    }
    return out;
}

}  // namespace quorvane::kit
