#pragma once
// One pass over a text for the rewriting engine: its lower-cased form, its
// word count, whether it holds a "%", and where its boundary characters
// (blank, ",", ".", ":") stand in the lower-cased form, as a bit mask. ASCII
// is taken sixteen bytes at a time; other characters one at a time through
// Unicode's simple lower-case mapping.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/huge_pages.h"

namespace quorvane::rewrite {

// A word character of count_words: a letter, a digit, an apostrophe (also
// U+2019) or a full stop. Raw bytes of invalid UTF-8 are none.
bool IsWordCharacter(char32_t c);

// What sixteen bytes hold, one bit per byte (bit k for byte k).
struct BlockClass {
    std::uint32_t non_ascii = 0;  // bytes of 0x80 and above
    std::uint32_t word = 0;       // ASCII letters, digits, apostrophes and full stops
    std::uint32_t percent = 0;    // "%"
};

// Classifies p[0..16) and writes its ASCII lower-cased form to lower[0..16)
// (bytes of 0x80 and above are copied unchanged).
BlockClass ClassifyBlock(const char* p, char* lower);
// The same, one byte at a time: what machines without vector instructions
// use, and what the vector form is checked against.
BlockClass ClassifyBlockScalar(const char* p, char* lower);

// The boundary characters of p[0..16): bit k set where p[k] is one.
std::uint32_t FindBoundaries(const char* p);
std::uint32_t FindBoundariesScalar(const char* p);

// Bytes like a string's, except that bytes it grows by are left unset: the
// scan writes each byte before anything reads it, and filling ten megabytes
// only to overwrite them costs a pass over memory.
class ByteBuffer {
public:
    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    // Keeps the first bytes; new ones are unset.
    void resize(std::size_t size) {
        if (size > capacity_) {
            std::unique_ptr<char[]> grown(new char[size]);
            kit::AdviseHugePages(grown.get(), size);
            if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = size;
        }
        size_ = size;
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

struct ScannedText {
    // The lower-cased text, followed by kPadding zero bytes so that a reader
    // may load a few bytes past its end.
    ByteBuffer lower;
    std::size_t size = 0;  // of the lower-cased text, without the padding
    // Where a character changed its length when lower-cased: the offset in the
    // original text of each byte of `lower`, and of its end. Empty while every
    // offset is the same.
    std::vector<std::size_t> offset;
    // Bit i of word i / 64: lower[i] is a boundary character; then two zero words.
    std::vector<std::uint64_t> boundaries;
    std::uint64_t words = 0;  // as count_words counts them
    bool percent = false;     // a "%" stands in the text

    static constexpr std::size_t kPadding = 64;

    std::size_t Original(std::size_t at) const { return offset.empty() ? at : offset[at]; }
    // The first boundary character at or after `from` (at most `size`), or npos.
    std::size_t NextBoundary(std::size_t from) const {
        std::size_t w = from / 64;
        // The 64 bits from `from` on, across two words: most tokens end there.
        // The zero words at the end keep both words in range.
        const unsigned bit = from % 64;
        const std::uint64_t bits =
            (boundaries[w] >> bit) | ((boundaries[w + 1] << 1) << (63 - bit));
        if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
        while (++w < boundaries.size()) {
            if (boundaries[w] != 0)
                return w * 64 + static_cast<std::size_t>(std::countr_zero(boundaries[w]));
        }
        return std::string::npos;
    }
};

ScannedText ScanText(std::string_view text);
// The same into `scan`, whose memory is used again: what rewriting a long
// text a piece at a time scans each piece into.
void ScanText(std::string_view text, ScannedText* scan);

}  // namespace quorvane::rewrite
