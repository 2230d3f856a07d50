/*
 * Checks the text scanner against simpler answers: the byte-at-a-time block functions, hand-worked
 * tables, count_words and kit::LowerCase. The first test compares the block functions directly;
 * the later ones scan whole texts and look at the resulting ScannedText. One helper turns its
 * boundary mask into a list of positions, so that a mismatch prints as offsets and not as bits.
 * Texts are sized around the sixteen-byte blocks and the 64-bit mask words, where carrying state
 * from one step to the next matters.
 */
#include "rewrite/text_scan.h"

#include <gtest/gtest.h>

#include "kit/tool_kit.h"
#include "kit/unicode.h"
#include "rewrite/engine.h"

namespace quorvane::rewrite {
namespace {

// Four backgrounds, sixteen places and 256 values make 16384 blocks. ASSERT stops at the first
// that differs, and the message names the value and its place.
TEST(TextScan, VectorBlocksAgreeWithTheByteLoop) {
    // Every byte value at every place of a block, over a few backgrounds.
    const std::string backgrounds[] = {std::string(16, 'a'), std::string(16, ' '),
                                       "Ab9'.,: xZ\x80\xFF"
                                       "09az",
                                       std::string(16, '\0')};
    for (const std::string& background : backgrounds) {
        for (int at = 0; at < 16; ++at) {
            for (int value = 0; value < 256; ++value) {
                std::string block = background;
                block[at] = static_cast<char>(value);
                char fast_lower[16];
                char slow_lower[16];
                const BlockClass fast = ClassifyBlock(block.data(), fast_lower);
                const BlockClass slow = ClassifyBlockScalar(block.data(), slow_lower);
                ASSERT_EQ(fast.non_ascii, slow.non_ascii) << value << " at " << at;
                ASSERT_EQ(fast.word, slow.word) << value << " at " << at;
                ASSERT_EQ(fast.percent, slow.percent) << value << " at " << at;
                // Built with an explicit length: the arrays have no terminator, and a block may
                // hold zero bytes, at which a C string would end.
                ASSERT_EQ(std::string(fast_lower, 16), std::string(slow_lower, 16))
                    << value << " at " << at;
                ASSERT_EQ(FindBoundaries(block.data()), FindBoundariesScalar(block.data()))
                    << value << " at " << at;
            }
        }
    }
}

// The set bits as ascending positions. The two zero words that end a mask add nothing, so the
// expected lists need not allow for them.
std::vector<std::size_t> Positions(const std::vector<std::uint64_t>& bits) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < bits.size() * 64; ++i) {
        if (bits[i / 64] >> (i % 64) & 1) positions.push_back(i);
    }
    return positions;
}

TEST(TextScan, LowerCaseWordsAndBoundaries) {
    const std::string kelvin = "\xE2\x84\xAA";  // KELVIN SIGN, lower-cased to "k"
    // `offset` has one entry for each lower-cased byte and one for the end; `boundaries` are
    // positions in the lower-cased text. In the KELVIN SIGN case three bytes become one, so "e" is
    // byte 1 of the result but byte 3 of the original, and the blank moves from 5 to 3.
    struct Case {
        std::string text;
        std::string lower;
        std::vector<std::size_t> offset;  // empty: unchanged
        std::vector<std::size_t> boundaries;
    };
    const Case cases[] = {
        {"", "", {}, {}},
        {"A Big, Dog.", "a big, dog.", {}, {1, 5, 6, 10}},
        {"\xC3\x9C"
         "ber: x",
         "\xC3\xBC"
         "ber: x",
         {},
         {5, 6}},
        {kelvin + "ey a", "key a", {0, 3, 4, 5, 6, 7}, {3}},
        {"\xFF"
         "A:b",
         "\xFF"
         "a:b",
         {},
         {2}},
        // Past sixteen and sixty-four bytes, and ending on a block.
        {std::string(70, 'X') + " y", std::string(70, 'x') + " y", {}, {70}},
        {std::string(15, 'Q') + ".", std::string(15, 'q') + ".", {}, {15}},
        {"\xC3\xA9" + std::string(20, 'E') + " " + kelvin,
         "\xC3\xA9" + std::string(20, 'e') + " k",
         [] {
             std::vector<std::size_t> o;
             // The first 23 bytes keep their places, and "k" starts at 23 like the sign it came
             // from. Only the end differs: 23 + 3 = 26. A late change must therefore still fill in
             // the offsets of all that came before.
             for (std::size_t i = 0; i < 24; ++i) o.push_back(i);
             o.push_back(26);
             return o;
         }(),
         {22}},
    };
    for (const Case& c : cases) {
        const ScannedText scan = ScanText(c.text);
        EXPECT_EQ(scan.lower.view().substr(0, scan.size), c.lower) << c.text;
        EXPECT_EQ(scan.lower.size(), scan.size + ScannedText::kPadding) << c.text;
        EXPECT_EQ(scan.lower.view().substr(scan.size), std::string(ScannedText::kPadding, '\0'))
            << c.text;
        EXPECT_EQ(scan.offset, c.offset) << c.text;
        EXPECT_EQ(scan.words, count_words(c.text)) << c.text;
        EXPECT_EQ(Positions(scan.boundaries), c.boundaries) << c.text;
    }
}

// The blank is at 63, the last bit of word 0, and the comma at 128, the first bit of word 2. From
// 64 both words read at first are without a match, and the loop over later words finds 128; from
// 127 the comma is already in the 64 bits joined from words 1 and 2.
TEST(TextScan, NextBoundary) {
    const std::string text =
        "a" + std::string(62, 'b') + " " + std::string(64, 'c') + "," + std::string(70, 'd');
    const ScannedText scan = ScanText(text);
    const struct {
        std::size_t from;
        std::size_t want;
    } cases[] = {{0, 63},
                 {63, 63},
                 {64, 128},
                 {127, 128},
                 {128, 128},
                 {129, std::string::npos},
                 {text.size(), std::string::npos}};
    for (const auto& c : cases) EXPECT_EQ(scan.NextBoundary(c.from), c.want) << c.from;

    // From the very end of texts that fill whole mask words.
    for (const std::size_t size : {std::size_t{0}, std::size_t{64}, std::size_t{128}}) {
        // With a size that is a multiple of 64, a search from the end starts in the first of the
        // two zero words and reads the second as well, so both must be there.
        const std::string full(size, 'e');
        EXPECT_EQ(ScanText(full).NextBoundary(size), std::string::npos) << size;
        const std::string ending = size == 0 ? std::string() : std::string(size - 1, 'e') + ".";
        if (size > 0) {
            EXPECT_EQ(ScanText(ending).NextBoundary(size - 1), size - 1) << size;
        }
    }
}

TEST(TextScan, CharactersThatGrowWhenLowerCased) {
    // U+023A lower-cases to U+2C65, two bytes to three: runs of them between
    // ASCII runs of every length up to a block push the lower-cased text past
    // the original's length.
    const std::string grows = "\xC8\xBA";
    std::string text;
    // Each run adds thirty characters that grow by one byte, 1200 bytes in all. In run 0, which
    // has no "A", the blank is at byte 60 of the original and at 90 once lower-cased.
    for (int run = 0; run < 40; ++run) {
        text += std::string(static_cast<std::size_t>(run % 17), 'A');
        for (int k = 0; k < 30; ++k) text += grows;
        text += run % 3 == 0 ? " " : ",";
    }
    const ScannedText scan = ScanText(text);
    EXPECT_EQ(scan.lower.view().substr(0, scan.size), kit::LowerCase(text));
    EXPECT_GT(scan.size, text.size());
    EXPECT_EQ(scan.words, count_words(text));
    // ASSERT, since back() and Original below index this vector. The extra entry is the end of the
    // text.
    ASSERT_EQ(scan.offset.size(), scan.size + 1);
    EXPECT_EQ(scan.offset.back(), text.size());
    for (const std::size_t p : Positions(scan.boundaries)) {
        EXPECT_TRUE(text[scan.Original(p)] == ' ' || text[scan.Original(p)] == ',') << p;
    }
}

TEST(TextScan, AgreesWithThePlainDefinitionsOnGeneratedTexts) {
    // Runs of ASCII long enough for the sixty-four-byte step, broken by
    // characters that are not ASCII at every place, some of them changing
    // length when lower-cased.
    const char* const pieces[] = {
        "a",        "Z",   "q", " ",  ",",        ".",        ":",
        "'",        "9",   "-", "\n", "\xC3\xA9", "\xC3\x9C", "\xE2\x84\xAA",
        "\xC8\xBA", "\xFF"};
    kit::Random random(7);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const std::uint32_t length = random.RandomNumber(300);
        const std::uint32_t rare =
            1 + random.RandomNumber(120);  // one piece in `rare` is not ASCII
        while (text.size() < length) {
            const bool ascii = random.RandomNumber(rare) != 0;
            // The first eleven pieces are ASCII and the last five are not; a new piece must go
            // into the right group and the numbers here must follow. When `rare` is 1, the text
            // has no ASCII pieces.
            text += pieces[ascii ? random.RandomNumber(11) : 11 + random.RandomNumber(5)];
        }
        // A third of the texts hold one "%", anywhere.
        if (round % 3 == 0)
            text.insert(random.RandomNumber(static_cast<std::uint32_t>(text.size()) + 1), "%");
        // An inserted "%" may have split a character of several bytes, so some of these texts hold
        // broken UTF-8 beyond the lone "\xFF".
        const ScannedText scan = ScanText(text);
        ASSERT_EQ(scan.lower.view().substr(0, scan.size), kit::LowerCase(text)) << text;
        ASSERT_EQ(scan.words, count_words(text)) << text;
        ASSERT_EQ(scan.percent, text.find('%') != std::string::npos) << text;
        std::vector<std::size_t> boundaries;
        for (std::size_t p = 0; p < scan.size; ++p) {
            const char c = scan.lower.view()[p];
            if (c == ' ' || c == ',' || c == '.' || c == ':') boundaries.push_back(p);
        }
        ASSERT_EQ(Positions(scan.boundaries), boundaries) << text;
        // Every byte from an ASCII character maps back to that character.
        for (std::size_t p = 0; p < scan.size; ++p) {
            const char original = text[scan.Original(p)];
            // Bytes of other characters are skipped: "k" from a KELVIN SIGN maps back to "\xE2",
            // which cannot be lower-cased by itself.
            if (static_cast<unsigned char>(original) < 0x80) {
                ASSERT_EQ(scan.lower.view()[p], kit::LowerCase(std::string(1, original))[0])
                    << text;
            }
        }
    }
}

// Covers apostrophes of both kinds, a number with a full stop, raw bytes, and a word that runs
// over two blocks and ends in a character that is not ASCII.
TEST(TextScan, CountsWordsAsCountWordsDoes) {
    const std::string texts[] = {"don't stop-now \xC3\xA9t\xC3\xA9 3.5", "x\xE2\x80\x99y z",
                                 "\xFF\xFE abc",
                                 std::string(33, 'a') + "\xC3\xA9" + std::string(40, ' ') + "b"};
    for (const std::string& text : texts)
        EXPECT_EQ(ScanText(text).words, count_words(text)) << text;
}

}  // namespace
}  // namespace quorvane::rewrite
