#pragma once
// The token index: a table from (context, token) to what the engine knows of
// that token (README, "The token index"). It is built once, without
// collisions for its tokens, so that a look-up reads one entry and compares
// it, with no probing; a filter of one bit per token answers most look-ups
// that would find nothing before the table is read.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/huge_pages.h"

namespace quorvane::rewrite {

class TokenIndex {
public:
    static constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoLength = 0xFFFFFFFFu;
    // Past this many tokens an index is large (tens of megabytes): its filter
    // is leaner, and the memory freed while it is built goes back to the
    // system at once.
    static constexpr std::size_t kManyTokens = std::size_t{1} << 20;
    // Up to this many tokens an index is built with a few megabytes to spare
    // (at most about 6 MB): the search keeps every token's hash, and the
    // entries are copied to their places in a new table. A larger index
    // computes the hashes again each time and moves its entries in their own
    // room, so that a large rule base peaks at little more than the engine.
    static constexpr std::size_t kSpareTokens = std::size_t{1} << 17;

    // Half a cache line, so that one fetch brings the whole entry. Rows and
    // groups are 32-bit numbers here (the engine refuses a rule base that
    // needs more).
    struct Entry {
        std::uint64_t head = 0;            // the first eight bytes, zero-padded
        std::uint64_t tail = 0;            // the last eight bytes of a token of more than eight
        std::uint32_t length = kNoLength;  // cut to 32 bits
        std::uint32_t context = 0;         // ContextOf(row before, place)
        std::uint32_t group = kNoGroup;    // of the first term (invariant 4) that ends at this row
        std::uint32_t row = kNoRow;        // the row, when some term continues it
    };
    // Where a token would stand, and what its entry there must hold.
    struct Place {
        std::uint64_t head;
        std::uint64_t tail;
        const Entry* entry;
    };
    struct Token {
        std::uint32_t context = 0;
        std::string text;
        Entry entry;  // group and row
    };

    // The entries of an index: a table of megabytes for a large rule base.
    using Entries = kit::HugeVector<Entry>;

    // The text of a token of more than sixteen bytes, by its entry's number.
    using LongTexts = std::vector<std::pair<std::uint32_t, std::string>>;

    TokenIndex();  // empty
    // Each (context, text) at most once among `tokens`.
    void Build(const std::vector<Token>& tokens);
    // The same for tokens given as their entries (EntryFor), in no order,
    // with the texts of the long ones by their number in `entries`. The
    // table of a large index is made in the entries' own room, each moved to
    // its place, so that it is built beside little more than itself (a small
    // one beside a few megabytes more): reserve room for an eighth more
    // entries and one beyond.
    void Build(Entries&& entries, LongTexts&& long_texts);

    // The entry of a token: its bytes as the look-ups compare them, its
    // context, group and row.
    static Entry EntryFor(std::uint32_t context, std::string_view text, std::uint32_t group,
                          std::uint32_t row);

    // The table's parts in plain values: a loop that writes text through
    // char pointers would otherwise reload them from the table after every
    // write. Every `key` below may be read up to eight bytes past its end.
    struct Reader {
        const Entry* entries;
        std::size_t entry_count;
        const std::uint16_t* seeds;
        std::size_t bucket_count;
        std::uint64_t salt;
        const TokenIndex* index;
        const std::uint64_t* filter;
        unsigned filter_shift;

        // The token's entry, or an entry with no group and no row.
        const Entry& Find(std::uint32_t context, const char* key, std::size_t length) const;
        // Find in two steps: where the token would stand, then its entry
        // there, so that the entry can be fetched ahead.
        Place Locate(std::uint32_t context, const char* key, std::size_t length) const;
        const Entry& At(const Place& place, std::uint32_t context, const char* key,
                        std::size_t length) const;
        // False when the index surely has no such token.
        bool MayHold(std::uint32_t context, const char* key, std::size_t length) const;
        // The same as 0 or 1, for a count that takes no branch.
        std::uint64_t Bit(std::uint32_t context, const char* key, std::size_t length) const;
    };
    Reader Read() const;

    std::size_t size() const { return entries_.size(); }

private:
    // The bytes of the long tokens among entries being placed, by number.
    using LongBytes = std::unordered_map<std::uint32_t, const char*>;
    // The hash of each entry being placed, with the index's salt.
    class Hashes;
    // Finds a seed for every bucket of the `n` tokens with `size` entries in
    // the table; the entries stay where they are.
    bool TryPlace(const Hashes& hashes, std::size_t n, std::size_t size);
    // Moves each entry to its place in a table of `size` entries: in a new
    // table for up to kSpareTokens tokens, else in the entries' own room.
    void MoveToPlaces(Entries& entries, const Hashes& hashes, std::size_t size) const;
    // The hash, with the index's salt, of entry `i`.
    std::uint64_t HashOfEntry(const Entry& entry, std::size_t i, const LongBytes& texts) const;
    std::size_t PlaceOfHash(std::uint64_t hash, std::size_t size) const;

    std::uint64_t salt_ = 0;
    kit::HugeVector<std::uint64_t> filter_;
    unsigned filter_shift_ = 58;
    std::vector<std::uint16_t> seeds_;  // per bucket of tokens, what places its tokens
    Entries entries_;
    std::unordered_map<std::size_t, std::string>
        long_tokens_;  // by entry, tokens of more than sixteen bytes
};

namespace token_hash {

inline std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Keeps the first n bytes of eight loaded ones, for n from 0 to 8.
inline constexpr auto kHeadMask = [] {
    std::array<std::uint64_t, 9> masks{};
    for (unsigned n = 1; n <= 8; ++n) {
        const std::uint64_t low = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        masks[n] =
            std::endian::native == std::endian::little ? low : ~std::uint64_t{0} << (64 - 8 * n);
    }
    return masks;
}();

// A token's first eight bytes, zero past its end.
inline std::uint64_t Head(const char* key, std::size_t length) {
    return Load8(key) & kHeadMask[length < 8 ? length : 8];
}

// The odd multipliers below are the usual constants of 64-bit multiplicative
// hashing (the golden ratio's, xxHash's and SplitMix64's): odd, so that the
// product loses nothing, with their bits spread so that a change of any byte
// reaches the high bits that FastRange and the filter read.
inline std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    return x ^ (x >> 32);
}

// x scaled to [0, n) by its high bits: no division.
inline std::size_t FastRange(std::uint64_t x, std::size_t n) {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(x) * n) >> 64);
}

// A token as the index compares and hashes it. The hash covers every byte;
// head, tail and length decide equality for up to sixteen bytes.
struct TokenKey {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint64_t hash;
};

// The bytes between the first and the last eight of a long token.
std::uint64_t HashMiddle(std::uint64_t h, const char* key, std::size_t length);

// A token's last eight bytes when it has more than eight, else zero.
inline std::uint64_t Tail(const char* key, std::size_t length) {
    const std::size_t last = length > 8 ? length : 8;
    return Load8(key + last - 8) & (std::uint64_t{0} - (length > 8 ? 1u : 0u));
}

// The hash of a token from its head and tail; `key`, its bytes, is read only
// when it has more than sixteen.
inline std::uint64_t HashOf(std::uint64_t head, std::uint64_t tail, std::uint32_t context,
                            const char* key, std::size_t length, std::uint64_t salt) {
    std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^
                      ((length + (std::uint64_t{context} << 32)) * 0x165667B19E3779F9ull) ^ salt;
    if (length > 16) h = HashMiddle(h, key, length);
    return h ^ (h >> 32);
}

// No branch for tokens of up to sixteen bytes, which are nearly all of them.
inline TokenKey MakeKey(std::uint32_t context, const char* key, std::size_t length,
                        std::uint64_t salt) {
    const std::uint64_t head = Head(key, length);
    const std::uint64_t tail = Tail(key, length);
    return {head, tail, HashOf(head, tail, context, key, length, salt)};
}

// A length as an entry holds it; no token is four gigabytes long, and one that
// was would only compare unequal.
inline std::uint32_t CutLength(std::size_t length) {
    return length < 0xFFFFFFFFu ? static_cast<std::uint32_t>(length) : 0xFFFFFFFEu;
}

// A token's bit in a filter of 2^(64 - shift) bits, from its context and
// first eight bytes: one product for a first token (context 0). Tokens of
// more than eight bytes that begin alike share a bit, which costs a look-up,
// nothing more.
inline std::uint64_t FilterBitOfHead(std::uint32_t context, std::uint64_t head, unsigned shift) {
    return ((head + std::uint64_t{context} * 0x9E3779B97F4A7C15ull) * 0xD6E8FEB86659FD93ull) >>
           shift;
}
inline std::uint64_t FilterBit(std::uint32_t context, const char* key, std::size_t length,
                               unsigned shift) {
    return FilterBitOfHead(context, Head(key, length), shift);
}

// Where a token goes, given its bucket's seed.
inline std::size_t EntryOf(std::uint64_t hash, std::uint16_t seed, std::size_t size) {
    return FastRange((hash + seed) * 0xBF58476D1CE4E5B9ull, size);
}

}  // namespace token_hash

inline std::uint64_t TokenIndex::Reader::Bit(std::uint32_t context, const char* key,
                                             std::size_t length) const {
    const std::uint64_t bit = token_hash::FilterBit(context, key, length, filter_shift);
    return (filter[bit / 64] >> (bit % 64)) & 1;
}

inline bool TokenIndex::Reader::MayHold(std::uint32_t context, const char* key,
                                        std::size_t length) const {
    return Bit(context, key, length) != 0;
}

inline TokenIndex::Place TokenIndex::Reader::Locate(std::uint32_t context, const char* key,
                                                    std::size_t length) const {
    const token_hash::TokenKey k = token_hash::MakeKey(context, key, length, salt);
    return {k.head, k.tail,
            entries + token_hash::EntryOf(
                          k.hash, seeds[token_hash::FastRange(k.hash, bucket_count)], entry_count)};
}

inline const TokenIndex::Entry& TokenIndex::Reader::At(const Place& place, std::uint32_t context,
                                                       const char* key, std::size_t length) const {
    static const Entry kMiss;
    const Entry& entry = *place.entry;
    bool hit = ((entry.head ^ place.head) | (entry.tail ^ place.tail) | (entry.context ^ context) |
                (entry.length ^ token_hash::CutLength(length))) == 0;
    if (length > 16) [[unlikely]] {
        hit = hit && index->long_tokens_.at(static_cast<std::size_t>(place.entry - entries)) ==
                         std::string_view(key, length);
    }
    return hit ? entry : kMiss;
}

inline const TokenIndex::Entry& TokenIndex::Reader::Find(std::uint32_t context, const char* key,
                                                         std::size_t length) const {
    return At(Locate(context, key, length), context, key, length);
}

}  // namespace quorvane::rewrite
