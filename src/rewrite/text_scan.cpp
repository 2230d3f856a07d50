/*
 * Turns UTF-8 text into the form a scan needs: lower-cased bytes, a word count, a flag for "%" and
 * a bit mask of spaces, commas, periods and colons. ScanText resets the result, then runs
 * LowerAndCount, then MarkBoundaries, which reads the bytes and size the first pass left. Both
 * work on blocks of 16 bytes, through SSE2 where the target has it and scalar code elsewhere. A
 * map back to source positions exists only when lower-casing changed the byte length of some
 * character.
 */
#include "rewrite/text_scan.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "kit/unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane::rewrite {

// A period counts as part of a word although it is also a boundary, so "3.5" is one word; a hyphen
// does not, so "well-known" is two. The ASCII branch must agree with the ranges in ClassifyBlock,
// or the count would depend on the build.
bool IsWordCharacter(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '\'' || c == '.';
    }
    if (c >= kit::kRawByteBase) return false;
    return c == 0x2019 || u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c));
}

// Bit k of each mask stands for byte k. Bytes from 0x80 up are copied unchanged and only flagged;
// the caller has to decode them as whole characters.
BlockClass ClassifyBlockScalar(const char* p, char* lower) {
    BlockClass c;
    for (int k = 0; k < 16; ++k) {
        const auto b = static_cast<unsigned char>(p[k]);
        lower[k] = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
        if (b == '%') c.percent |= 1u << k;
        if (b >= 0x80) {
            c.non_ascii |= 1u << k;
        } else if (IsWordCharacter(b)) {
            c.word |= 1u << k;
        }
    }
    return c;
}

std::uint32_t FindBoundariesScalar(const char* p) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 16; ++k) {
        const char c = p[k];
        if (c == ' ' || c == ',' || c == '.' || c == ':') bits |= 1u << k;
    }
    return bits;
}

#if defined(__SSE2__)

// Must give the same masks and bytes as ClassifyBlockScalar. Letters are tested after lowering, so
// one range covers both cases.
BlockClass ClassifyBlock(const char* p, char* lower) {
    const auto in = [](__m128i x, char low, char high) {
        // Signed comparisons: bytes of 0x80 and above are negative and in no range.
        return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lowered = _mm_add_epi8(x, _mm_and_si128(in(x, 'A', 'Z'), _mm_set1_epi8(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lower), lowered);
    const __m128i marks =
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(x, _mm_set1_epi8('.')));
    const __m128i word = _mm_or_si128(_mm_or_si128(in(lowered, 'a', 'z'), in(x, '0', '9')), marks);
    // movemask gathers the top bit of each byte, which on the raw input is exactly the non-ASCII
    // test.
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(x)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(word)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('%'))))};
}

std::uint32_t FindBoundaries(const char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8(','))),
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('.')), _mm_cmpeq_epi8(x, _mm_set1_epi8(':'))));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
}

#else

BlockClass ClassifyBlock(const char* p, char* lower) { return ClassifyBlockScalar(p, lower); }
std::uint32_t FindBoundaries(const char* p) { return FindBoundariesScalar(p); }

#endif

namespace {

// Bits set; std::popcount becomes a library call on machines without a
// popcount instruction in the baseline.
unsigned BitCount(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// Lower-cases `text` into scan->lower and counts its words.
void LowerAndCount(std::string_view text, ScannedText* scan) {
    const std::size_t n = text.size();
    ByteBuffer& lower = scan->lower;
    lower.resize(n + ScannedText::kPadding);
    std::size_t i = 0;           // in the text
    std::size_t j = 0;           // in the lower-cased text
    std::uint32_t previous = 0;  // 1 when the character before i is a word character
    bool mapped = false;
    std::uint32_t any_percent = 0;
    char tail[16];
    while (i < n) {
        // Sixty-four bytes of ASCII in one step, while no offsets are kept.
        if (!mapped && n - i >= 64 && lower.size() >= j + 64) {
            const char* from = text.data() + i;
            char* to = lower.data() + j;
            std::uint64_t non_ascii = 0;
            std::uint64_t word = 0;
            std::uint32_t percent = 0;
            for (int q = 0; q < 4; ++q) {
                const BlockClass c = ClassifyBlock(from + 16 * q, to + 16 * q);
                non_ascii |= c.non_ascii;
                word |= std::uint64_t{c.word} << (16 * q);
                percent |= c.percent;
            }
            any_percent |= percent;
            // With any non-ASCII byte, neither i nor j moves: the 16-byte path below redoes these
            // bytes and overwrites what was stored.
            if (non_ascii == 0) {
                // A word starts at a set bit whose lower neighbour is clear. For "it is" the mask
                // is 11011; removing the bits of 110110 leaves 01001, two words. previous stands
                // in for the neighbour of bit 0, so a word that crosses blocks counts once.
                scan->words += BitCount(word & ~((word << 1) | previous));
                previous = static_cast<std::uint32_t>(word >> 63);
                i += 64;
                j += 64;
                continue;
            }
        }
        // Room for a block, or for up to fifteen ASCII bytes and then the
        // longest lower-cased character.
        if (lower.size() < j + 32) lower.resize(std::max(lower.size() * 2, j + 32));
        const char* block = text.data() + i;
        std::size_t valid = 16;
        if (n - i < 16) {
            valid = n - i;
            std::memset(tail, 0, sizeof tail);
            // The last bytes are copied out so that a 16-byte load does not read past the end of
            // the text.
            std::memcpy(tail, block, valid);
            block = tail;
        }
        const BlockClass c = ClassifyBlock(block, lower.data() + j);
        any_percent |= c.percent;  // the tail's padding is no "%"
        const std::size_t ascii =
            c.non_ascii == 0 ? valid : static_cast<std::size_t>(std::countr_zero(c.non_ascii));
        // With no leading ASCII byte, previous must stay as it was, and the shift by ascii - 1
        // would be invalid.
        if (ascii > 0) {
            const std::uint32_t word = c.word & ((1u << ascii) - 1);
            scan->words += BitCount(word & ~((word << 1) | previous));
            previous = (word >> (ascii - 1)) & 1;
            if (mapped) {
                for (std::size_t k = 0; k < ascii; ++k) scan->offset.push_back(i + k);
            }
            i += ascii;
            j += ascii;
        }
        if (ascii == valid) continue;

        // One character that is not ASCII.
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        std::string piece;
        kit::AppendUtf8(piece, kit::ToLower(cp.value));
        std::memcpy(lower.data() + j, piece.data(), piece.size());
        if (!mapped && piece.size() != cp.length) {
            mapped = true;
            // Until now each character kept its length, so output position equals text position
            // and the map so far is 0, 1, 2 and so on. If a 3-byte character at 5 becomes 1 byte,
            // the entries run 0 to 4, then 5, then 8.
            scan->offset.resize(j);
            std::iota(scan->offset.begin(), scan->offset.end(), std::size_t{0});
        }
        if (mapped) scan->offset.insert(scan->offset.end(), piece.size(), i);
        const std::uint32_t word = IsWordCharacter(cp.value) ? 1 : 0;
        scan->words += word & ~previous;
        previous = word;
        i += cp.length;
        j += piece.size();
    }
    // One entry past the last byte, so the end of a match can be mapped back too.
    if (mapped) scan->offset.push_back(n);
    scan->percent = any_percent != 0;
    scan->size = j;
    lower.resize(j + ScannedText::kPadding);
    // Zero bytes are not boundary characters, so the mask bits past size stay clear.
    std::memset(lower.data() + j, 0, ScannedText::kPadding);
}

// The bit mask of boundary characters over scan->lower.
void MarkBoundaries(ScannedText* scan) {
    // Rounds up: 70 bytes take 2 words, and the second reads 58 bytes of padding.
    const std::size_t words = (scan->size + 63) / 64;
    scan->boundaries.assign(words + 2, 0);
    // The padding covers the reads past the end of the last word.
    const char* data = scan->lower.data();
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t boundaries = 0;
        for (int q = 0; q < 4; ++q)
            boundaries |= std::uint64_t{FindBoundaries(data + w * 64 + q * 16)} << (16 * q);
        scan->boundaries[w] = boundaries;
    }
}

}  // namespace

ScannedText ScanText(std::string_view text) {
    ScannedText scan;
    ScanText(text, &scan);
    return scan;
}

void ScanText(std::string_view text, ScannedText* scan) {
    // A reused result must be cleared here, because LowerAndCount adds to words and touches offset
    // only once a length changes.
    scan->offset.clear();
    scan->words = 0;
    LowerAndCount(text, scan);
    MarkBoundaries(scan);
}

}  // namespace quorvane::rewrite
