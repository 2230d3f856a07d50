#pragma once
// Code-point level helpers over UTF-8 text: decoding that never fails,
// encoding, and the per-character simple case mappings of Unicode (ICU).

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::kit {

// A byte that does not start a valid UTF-8 sequence decodes to this value plus
// the byte: a "character" outside Unicode that only ever equals itself and is
// written back as the same byte.
inline constexpr char32_t kRawByteBase = 0x110000;

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes taken from the text, at least 1
};

// Decodes the character starting at s[i] (i < s.size()).
CodePoint DecodeUtf8At(std::string_view s, std::size_t i);

// Appends c as UTF-8 (a raw-byte value is written back as its byte).
void AppendUtf8(std::string& out, char32_t c);

bool IsValidUtf8(std::string_view s);

// Simple (one character to one character) case mappings; values outside
// Unicode map to themselves.
char32_t ToLower(char32_t c);
char32_t ToUpper(char32_t c);
// The title-case mapping: what a capital first letter of a word is ("ǆ" is
// "ǅ", not "Ǆ").
char32_t ToTitle(char32_t c);

// Character classes of Unicode (ICU): a capital is an upper-case or title-case
// letter; values outside Unicode are neither capital, lower case nor letter.
bool IsCapital(char32_t c);
bool IsLowerCaseLetter(char32_t c);
bool IsLetter(char32_t c);
bool IsDigit(char32_t c);

// The text with every character replaced by its simple lower-case mapping.
std::string LowerCase(std::string_view s);

}  // namespace quorvane::kit
