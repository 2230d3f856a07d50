/*
 * Checks TokenIndex look-ups against a std::map filled from the same tokens, whose answer counts
 * as the right one. Both tests make a list of tokens and a list of probes, one from a fixed table
 * and one from seeded random words, and hand them to ExpectSameAsMap. That helper builds a fresh
 * index on each call and sends each probe through Find and through Locate with At, and also
 * through MayHold when the map has the token. Between rounds only the random generator carries
 * state on.
 */
#include "rewrite/token_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/tool_kit.h"

namespace quorvane::rewrite {
namespace {

// Look-ups read up to eight bytes past a key's end.
std::string Padded(const std::string& text) { return text + std::string(8, '\0'); }

struct Expected {
    std::uint32_t group;
    std::uint32_t row;
};

// Every look-up of the index against a plain map of the same tokens.
void ExpectSameAsMap(const std::vector<TokenIndex::Token>& tokens,
                     const std::vector<std::pair<std::uint32_t, std::string>>& probes,
                     const std::string& label) {
    // A context and text given twice would leave the later token's entry here, since the
    // assignment overwrites.
    std::map<std::pair<std::uint32_t, std::string>, Expected> plain;
    for (const TokenIndex::Token& t : tokens)
        plain[{t.context, t.text}] = {t.entry.group, t.entry.row};
    TokenIndex index;
    index.Build(tokens);
    const TokenIndex::Reader reader = index.Read();
    for (const auto& [context, text] : probes) {
        // The look-ups get text.size(), not key.size(): for "big" the buffer holds 11 bytes while
        // the length stays 3. Only the pointer is passed, so key has to outlive the look-ups
        // below.
        const std::string key = Padded(text);
        const TokenIndex::Entry& found = reader.Find(context, key.data(), text.size());
        const auto it = plain.find({context, text});
        const Expected want =
            it == plain.end() ? Expected{TokenIndex::kNoGroup, TokenIndex::kNoRow} : it->second;
        // A failed ASSERT returns from this helper only, so the calling test goes on with its next
        // call; the label tells which call failed.
        ASSERT_EQ(found.group, want.group)
            << label << ": context " << context << " [" << text << "]";
        ASSERT_EQ(found.row, want.row) << label << ": context " << context << " [" << text << "]";
        // MayHold is held to one direction: it must not deny a token that is there, while a true
        // for a missing one is accepted.
        if (it != plain.end()) {
            ASSERT_TRUE(reader.MayHold(context, key.data(), text.size()))
                << label << ": [" << text << "]";
        }
        const TokenIndex::Entry& at = reader.At(reader.Locate(context, key.data(), text.size()),
                                                context, key.data(), text.size());
        // Compares addresses, not values: both ways must end at the very same entry, for a miss as
        // well.
        ASSERT_EQ(&at, &found) << label << ": [" << text << "]";
    }
}

TEST(TokenIndex, AgreesWithAPlainMapOnTable) {
    const std::string same_head = "understanding";
    // The literal with \xBC is split because the b and e after it are hex digits and would be read
    // as part of the escape.
    const std::vector<TokenIndex::Token> tokens = {
        {0, "big", {0, 0, 0, 0, 4, TokenIndex::kNoRow}},
        {0, "", {0, 0, 0, 0, 20, TokenIndex::kNoRow}},
        {0, "dog", {0, 0, 0, 0, TokenIndex::kNoGroup, 3}},
        {5, "dog", {0, 0, 0, 0, 40, TokenIndex::kNoRow}},
        {0, "abcdefgh", {0, 0, 0, 0, 60, TokenIndex::kNoRow}},
        {0, same_head, {0, 0, 0, 0, 80, 7}},
        {0, "abcdefgh-one-stuvwxyz", {0, 0, 0, 0, 100, TokenIndex::kNoRow}},
        {9,
         "\xC3\xBC"
         "ber",
         {0, 0, 0, 0, 120, TokenIndex::kNoRow}},
        {0, "abcdefghijklmnop", {0, 0, 0, 0, 140, 9}},
        {0, "abcdefghijklmnopq", {0, 0, 0, 0, 160, TokenIndex::kNoRow}},
    };
    // Most misses differ from a token in one respect. The "-two-" probe shares its length of 21
    // and its first and last eight bytes with the "-one-" token, so only the middle tells them
    // apart. Keys with NUL bytes pass their length, as the constructor would otherwise stop at the
    // first NUL.
    const std::vector<std::pair<std::uint32_t, std::string>> probes = {
        {0, "big"},
        {1, "big"},
        {0, "bi"},
        {0, "bigg"},
        {0, ""},
        {4, ""},
        {0, "dog"},
        {5, "dog"},
        {6, "dog"},
        {0, "abcdefgh"},
        {0, "abcdefg"},
        {0, "abcdefghi"},
        {0, same_head},
        {0, "understandinx"},
        {0, "understandin"},
        {0, "abcdefgh-one-stuvwxyz"},
        {0, "abcdefgh-two-stuvwxyz"},
        {9,
         "\xC3\xBC"
         "ber"},
        {0,
         "\xC3\xBC"
         "ber"},
        // Sixteen bytes and more, and keys with NUL bytes, which no token has:
        // zero-padded, they would look like a shorter token.
        {0, "abcdefghijklmnop"},
        {0, "abcdefghijklmno"},
        {0, "abcdefghijklmnopq"},
        {0, "abcdefghijklmnopr"},
        {0, "abcdefghijklmnopqr"},
        {0, std::string("big\0", 4)},
        {0, std::string("\0", 1)},
        {0, std::string("abcdefgh\0", 9)},
        {0, std::string("abcdefghijklmnop\0", 17)},
        {0, std::string("abcdefghijklmno\0", 16)},
        {5, std::string("dog\0\0", 5)},
    };
    ExpectSameAsMap(tokens, probes, "table");
    // With no tokens, each probe must come back as kNoGroup and kNoRow.
    ExpectSameAsMap({}, probes, "empty");
}

TEST(TokenIndex, AgreesWithAPlainMapOnGeneratedTokens) {
    // Tokens from few letters, so that look-ups that miss are near misses:
    // the same first eight bytes, the same length, another context.
    kit::Random random(5);
    auto word = [&] {
        const std::size_t length =
            random.RandomNumber(4) == 0 ? 9 + random.RandomNumber(30) : random.RandomNumber(9);
        std::string text(length, 'a');
        for (char& c : text) c = static_cast<char>('a' + random.RandomNumber(3));
        return text;
    };
    // The last round is past kSpareTokens: its entries are moved to their
    // places in their own room, not copied into a new table.
    for (int round = 0; round <= 40; ++round) {
        // Rounds 0 to 9 have as many tokens as their number, and rounds 10 to 39 have 500 to 1950.
        const std::size_t count = round < 10    ? round
                                  : round < 40 ? 50 * round
                                               : TokenIndex::kSpareTokens + 1000;
        std::map<std::pair<std::uint32_t, std::string>, bool> seen;
        std::vector<TokenIndex::Token> tokens;
        std::vector<std::pair<std::uint32_t, std::string>> probes;
        while (tokens.size() < count) {
            const std::uint32_t context = random.RandomNumber(3) == 0 ? random.RandomNumber(20) : 0;
            std::string text = word();
            probes.emplace_back(context, text);
            probes.emplace_back(context + 1, text);
            // The probes are recorded before this check, but a repeated pair adds no token, so the
            // result does not hang on which duplicate wins.
            if (!seen.try_emplace({context, text}, true).second) continue;
            TokenIndex::Token token{context, text, {}};
            // Values come from the token's position, so a wrong token shows: the one at position 5
            // can get group 40 and row 5. With neither set, its group and row equal those of a
            // miss, and only MayHold tells them apart.
            token.entry.group = random.RandomNumber(2) == 0
                                    ? TokenIndex::kNoGroup
                                    : static_cast<std::uint32_t>(tokens.size() * 8);
            token.entry.row = random.RandomNumber(2) == 0
                                  ? TokenIndex::kNoRow
                                  : static_cast<std::uint32_t>(tokens.size());
            tokens.push_back(std::move(token));
        }
        for (int k = 0; k < 200; ++k)
            probes.emplace_back(random.RandomNumber(3) == 0 ? random.RandomNumber(20) : 0, word());
        // Some of the tokens with a NUL byte put in or after them.
        for (std::size_t k = 0; k < tokens.size() && k < 100; ++k) {
            std::string text = tokens[k].text;
            // An empty text has no byte to overwrite, so it takes the appending branch. Appending
            // to "abc" gives four bytes that match the padded "abc", leaving only the length to
            // tell them apart.
            if (text.empty() || random.RandomNumber(2) == 0) {
                text.push_back('\0');
            } else {
                text[random.RandomNumber(text.size())] = '\0';
            }
            probes.emplace_back(tokens[k].context, text);
        }
        ExpectSameAsMap(tokens, probes, "round " + std::to_string(round));
    }
}

}  // namespace
}  // namespace quorvane::rewrite
