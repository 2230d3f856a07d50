#include "rewrite/token_index.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>

namespace quorvane::rewrite {

using token_hash::EntryOf;
using token_hash::FastRange;
using token_hash::FilterBitOfHead;

namespace {

// Filter bits per token: with one bit in thirty-two set, a look-up of a word
// that is no token passes the filter about one time in thirty-two. Past a
// million tokens, half as many: the filter of a huge rule base no longer
// fits in a cache anyway, and its memory is then worth more.
constexpr std::size_t kFilterBitsPerToken = 32;
constexpr std::size_t kFilterBitsPerManyTokens = 16;
// The smallest filter is one 64-bit word.
constexpr unsigned kMinFilterBits = 6;
// Tokens per bucket, about: each bucket's 16-bit seed must place all of its
// tokens at once, which is quick for three and the seeds stay small (two
// bytes for every three tokens). Four made loading 20,000 rules 1-2 ms slower.
constexpr std::size_t kTokensPerBucket = 3;
// After this many salts the table is made roomier (twice the tokens), so that
// a hard set of tokens still finds its seeds soon.
constexpr std::uint64_t kSaltsBeforeRoom = 4;

}  // namespace

namespace token_hash {

[[gnu::noinline]] std::uint64_t HashMiddle(std::uint64_t h, const char* key, std::size_t length) {
    for (std::size_t at = 8; at + 8 < length; at += 8) h = Mix(h ^ Load8(key + at));
    return h;
}

}  // namespace token_hash

// The search reads each token's hash four times or more; a table of up to
// kSpareTokens tokens keeps them, computed once per salt.
class TokenIndex::Hashes {
public:
    Hashes(const TokenIndex& index, const Entries& entries, const LongBytes& texts)
        : index_(index), entries_(entries), texts_(texts) {}
    // Takes the index's salt, which has changed.
    void Salted() {
        if (entries_.size() > kSpareTokens) return;
        kept_.resize(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i)
            kept_[i] = index_.HashOfEntry(entries_[i], i, texts_);
    }
    std::uint64_t operator()(std::size_t i) const { return Of(entries_[i], i); }
    // The same for entry `i` as it is carried away from its place.
    std::uint64_t Of(const Entry& entry, std::size_t i) const {
        return kept_.empty() ? index_.HashOfEntry(entry, i, texts_) : kept_[i];
    }

private:
    const TokenIndex& index_;
    const Entries& entries_;
    const LongBytes& texts_;
    std::vector<std::uint64_t> kept_;
};

TokenIndex::TokenIndex() { Build({}); }

TokenIndex::Entry TokenIndex::EntryFor(std::uint32_t context, std::string_view text,
                                       std::uint32_t group, std::uint32_t row) {
    // The bytes are read eight at a time: a short text from a padded copy.
    char bytes[24] = {};
    const char* key = text.data();
    if (text.size() <= 16) {
        if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
        key = bytes;
    }
    Entry entry;
    entry.head = token_hash::Head(key, text.size());
    entry.tail = token_hash::Tail(key, text.size());
    entry.length = token_hash::CutLength(text.size());
    entry.context = context;
    entry.group = group;
    entry.row = row;
    return entry;
}

void TokenIndex::Build(const std::vector<Token>& tokens) {
    Entries entries;
    entries.reserve(tokens.size() + tokens.size() / 8 + 1);
    LongTexts long_texts;
    for (const Token& token : tokens) {
        if (token.text.size() > 16)
            long_texts.emplace_back(static_cast<std::uint32_t>(entries.size()), token.text);
        entries.push_back(EntryFor(token.context, token.text, token.entry.group, token.entry.row));
    }
    Build(std::move(entries), std::move(long_texts));
}

void TokenIndex::Build(Entries&& entries, LongTexts&& long_texts) {
    const std::size_t n = entries.size();
    unsigned bits = kMinFilterBits;
    const std::size_t per_token = n <= kManyTokens ? kFilterBitsPerToken : kFilterBitsPerManyTokens;
    while ((std::size_t{1} << bits) < per_token * n) ++bits;
    filter_.assign((std::size_t{1} << bits) / 64, 0);
    filter_shift_ = 64 - bits;
    for (const Entry& entry : entries) {
        const std::uint64_t bit = FilterBitOfHead(entry.context, entry.head, filter_shift_);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    // The bytes of each long token, by entry, for its hash; the others need none.
    LongBytes texts;
    for (const auto& [at, text] : long_texts) texts[at] = text.data();

    // Two tokens whose hashes are equal cannot be told apart by any seed; a
    // new salt makes new hashes. The table has an entry per token and one in
    // eight more: a load of eight in nine still leaves the last buckets free
    // entries to find with a small seed soon, while the table stays small.
    Hashes hashes(*this, entries, texts);
    std::size_t size = 0;
    for (salt_ = 0;; ++salt_) {
        size = n + n / 8 + 1 + (salt_ >= kSaltsBeforeRoom ? n : 0);
        hashes.Salted();
        if (TryPlace(hashes, n, size)) break;
    }
    // The search's tables are freed: a large index gives them back to the
    // system before its entries spread out to their places.
#ifdef __GLIBC__
    if (n > kManyTokens) ::malloc_trim(0);
#endif
    // The long tokens' texts are filed where their entries go.
    std::vector<std::size_t> long_places;
    for (const auto& [at, text] : long_texts) long_places.push_back(PlaceOfHash(hashes(at), size));
    MoveToPlaces(entries, hashes, size);
    long_tokens_.clear();
    for (std::size_t k = 0; k < long_texts.size(); ++k)
        long_tokens_[long_places[k]] = std::move(long_texts[k].second);
    entries_ = std::move(entries);
}

std::uint64_t TokenIndex::HashOfEntry(const Entry& entry, std::size_t i,
                                      const LongBytes& texts) const {
    const char* text = entry.length > 16 ? texts.at(static_cast<std::uint32_t>(i)) : nullptr;
    return token_hash::HashOf(entry.head, entry.tail, entry.context, text, entry.length, salt_);
}

std::size_t TokenIndex::PlaceOfHash(std::uint64_t hash, std::size_t size) const {
    return EntryOf(hash, seeds_[FastRange(hash, seeds_.size())], size);
}

// Tokens go into buckets by hash; from the fullest bucket down, each bucket
// gets the first seed that puts its tokens into free entries. The search
// holds one bit per entry, whether it is taken, and the buckets' members;
// the entries move once every bucket has its seed.
bool TokenIndex::TryPlace(const Hashes& hash_of, std::size_t n, std::size_t size) {
    // The buckets' members one after the other, bucket by bucket (a counting
    // sort), members in token order: a bucket is read in one piece. 32-bit
    // numbers: the engine has fewer than 2^32 tokens.
    const std::size_t bucket_count = n / kTokensPerBucket + 1;
    std::vector<std::uint32_t> first(bucket_count + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++first[FastRange(hash_of(i), bucket_count) + 1];
    for (std::size_t b = 0; b < bucket_count; ++b) first[b + 1] += first[b];
    std::vector<std::uint32_t> member(n);
    {
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            member[next[FastRange(hash_of(i), bucket_count)]++] = static_cast<std::uint32_t>(i);
    }
    auto bucket_size = [&](std::size_t b) { return std::size_t{first[b + 1] - first[b]}; };
    // The buckets from the fullest down, in bucket order within a size (a
    // counting sort by size).
    std::size_t largest = 0;
    for (std::size_t b = 0; b < bucket_count; ++b) largest = std::max(largest, bucket_size(b));
    std::vector<std::uint32_t> starts(largest + 2, 0);
    for (std::size_t b = 0; b < bucket_count; ++b) ++starts[largest - bucket_size(b) + 1];
    for (std::size_t k = 0; k <= largest; ++k) starts[k + 1] += starts[k];
    std::vector<std::uint32_t> order(bucket_count);
    for (std::size_t b = 0; b < bucket_count; ++b)
        order[starts[largest - bucket_size(b)]++] = static_cast<std::uint32_t>(b);

    std::vector<std::uint64_t> taken((size + 63) / 64, 0);
    auto is_taken = [&](std::size_t e) { return (taken[e / 64] >> (e % 64)) & 1; };
    seeds_.assign(bucket_count, 0);
    std::vector<std::uint64_t> hash;
    std::vector<std::size_t> at;
    for (const std::uint32_t b : order) {
        const std::size_t from = first[b];
        const std::size_t count = bucket_size(b);
        if (count == 0) break;
        hash.clear();
        for (std::size_t k = from; k < from + count; ++k) hash.push_back(hash_of(member[k]));
        bool placed = false;
        for (std::uint32_t seed = 0; seed <= 0xFFFF && !placed; ++seed) {
            at.clear();
            for (const std::uint64_t h : hash) {
                const std::size_t e = EntryOf(h, static_cast<std::uint16_t>(seed), size);
                if (is_taken(e) || std::find(at.begin(), at.end(), e) != at.end()) break;
                at.push_back(e);
            }
            if (at.size() != count) continue;
            for (const std::size_t e : at) taken[e / 64] |= std::uint64_t{1} << (e % 64);
            seeds_[b] = static_cast<std::uint16_t>(seed);
            placed = true;
        }
        if (!placed) return false;
    }
    return true;
}

// Up to kSpareTokens tokens are copied into a new table: the copies do not
// wait on each other (at most 5 MB are held twice, briefly). More are moved
// in place: the entries stand in their first n places; each is
// carried to its place, and the one it displaces on to its own, until a
// carried entry lands on a place that no entry waits in. An entry that has
// not moved stands at its own number, so the carried entry's number is
// always known, and its place is worked out as it is carried. The places no
// token takes are left empty.
void TokenIndex::MoveToPlaces(Entries& entries, const Hashes& hashes, std::size_t size) const {
    const std::size_t n = entries.size();
    if (n <= kSpareTokens) {
        Entries table(size);
        for (std::size_t i = 0; i < n; ++i) table[PlaceOfHash(hashes(i), size)] = entries[i];
        entries.swap(table);
        return;
    }
    entries.resize(size);
    std::vector<bool> moved(n, false);
    std::vector<bool> filled(size, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (moved[i]) continue;
        moved[i] = true;
        Entry carried = entries[i];
        std::size_t to = PlaceOfHash(hashes.Of(carried, i), size);
        for (;;) {
            filled[to] = true;
            if (to < n && !moved[to]) {
                moved[to] = true;
                std::swap(carried, entries[to]);
                to = PlaceOfHash(hashes.Of(carried, to), size);
                continue;
            }
            entries[to] = carried;
            break;
        }
    }
    for (std::size_t e = 0; e < n; ++e) {
        if (!filled[e]) entries[e] = Entry{};
    }
}

TokenIndex::Reader TokenIndex::Read() const {
    return {entries_.data(), entries_.size(), seeds_.data(), seeds_.size(), salt_, this,
            filter_.data(),  filter_shift_};
}

}  // namespace quorvane::rewrite
