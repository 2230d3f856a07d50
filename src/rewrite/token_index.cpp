#include "rewrite/token_index.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "kit/huge_pages.h"

namespace quorvane::rewrite {

using token_hash::EntryOf;
using token_hash::FastRange;
using token_hash::FilterBit;
using token_hash::MakeKey;
using token_hash::TokenKey;

namespace {

// Filter bits per token: with one bit in thirty-two set, a look-up of a word
// that is no token passes the filter about one time in thirty-two.
constexpr std::size_t kFilterBitsPerToken = 32;
// The smallest filter is one 64-bit word.
constexpr unsigned kMinFilterBits = 6;
// Tokens per bucket, about: each bucket's 16-bit seed must place all of its
// tokens at once, which is quick for four and the seeds stay small.
constexpr std::size_t kTokensPerBucket = 4;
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

TokenIndex::TokenIndex() { Build({}); }

void TokenIndex::Build(const std::vector<Token>& tokens) {
    std::string padded;
    std::vector<TokenAt> at;
    at.reserve(tokens.size());
    for (const Token& token : tokens) {
        at.push_back({token.context, token_hash::CutLength(token.text.size()),
                      static_cast<std::uint32_t>(padded.size()),
                      token.entry.group, token.entry.row});
        padded.append(token.text).append(8, '\0');
    }
    Build(padded, at);
}

void TokenIndex::Build(std::string_view padded, const std::vector<TokenAt>& tokens) {
    const std::size_t n = tokens.size();
    unsigned bits = kMinFilterBits;
    while ((std::size_t{1} << bits) < kFilterBitsPerToken * n) ++bits;
    filter_.assign((std::size_t{1} << bits) / 64, 0);
    filter_shift_ = 64 - bits;
    for (const TokenAt& token : tokens) {
        const std::uint64_t bit =
            FilterBit(token.context, padded.data() + token.at, token.length, filter_shift_);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }

    // Two tokens whose hashes are equal cannot be told apart by any seed; a
    // new salt makes new hashes. The table has an entry per token and one in
    // eight more: a load of eight in nine still leaves the last buckets free
    // entries to find with a small seed soon, while the table stays small.
    for (salt_ = 0;; ++salt_) {
        if (TryBuild(padded, tokens, n + n / 8 + 1 + (salt_ >= kSaltsBeforeRoom ? n : 0))) return;
    }
}

// Tokens go into buckets by hash; from the fullest bucket down, each bucket
// gets the first seed that puts its tokens into free entries. The search
// holds each entry's token number alone; the entries themselves are filled
// once every token has its place, when the hashes are let go.
bool TokenIndex::TryBuild(std::string_view padded, const std::vector<TokenAt>& tokens,
                          std::size_t size) {
    const std::size_t n = tokens.size();
    auto key_of = [&](const TokenAt& token) {
        return MakeKey(token.context, padded.data() + token.at, token.length, salt_);
    };
    // The buckets' members one after the other, bucket by bucket (a counting
    // sort), members in token order as before, each with its hash: a bucket
    // is read in one piece. 32-bit numbers: the engine has fewer than 2^32
    // tokens.
    const std::size_t bucket_count = n / kTokensPerBucket + 1;
    std::vector<std::uint32_t> first(bucket_count + 1, 0);
    for (const TokenAt& token : tokens) ++first[FastRange(key_of(token).hash, bucket_count) + 1];
    for (std::size_t b = 0; b < bucket_count; ++b) first[b + 1] += first[b];
    std::vector<std::uint64_t> hash;
    std::vector<std::uint32_t> member;
    kit::ReserveWithHugePages(&hash, n);
    kit::ReserveWithHugePages(&member, n);
    hash.resize(n);
    member.resize(n);
    {
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t h = key_of(tokens[i]).hash;
            const std::uint32_t at = next[FastRange(h, bucket_count)]++;
            hash[at] = h;
            member[at] = static_cast<std::uint32_t>(i);
        }
    }
    auto bucket_size = [&](std::size_t b) { return std::size_t{first[b + 1] - first[b]}; };
    std::vector<std::uint32_t> order(bucket_count);
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return bucket_size(a) > bucket_size(b);
    });

    constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    std::vector<std::uint32_t> token_at;  // per entry, its token or kFree
    kit::ReserveWithHugePages(&token_at, size);
    token_at.assign(size, kFree);
    seeds_.assign(bucket_count, 0);
    std::vector<std::size_t> at;
    for (const std::uint32_t b : order) {
        const std::size_t from = first[b];
        const std::size_t count = bucket_size(b);
        if (count == 0) break;
        bool placed = false;
        for (std::uint32_t seed = 0; seed <= 0xFFFF && !placed; ++seed) {
            at.clear();
            for (std::size_t k = from; k < from + count; ++k) {
                const std::size_t e = EntryOf(hash[k], static_cast<std::uint16_t>(seed), size);
                if (token_at[e] != kFree || std::find(at.begin(), at.end(), e) != at.end()) break;
                at.push_back(e);
            }
            if (at.size() != count) continue;
            for (std::size_t k = 0; k < count; ++k) token_at[at[k]] = member[from + k];
            seeds_[b] = static_cast<std::uint16_t>(seed);
            placed = true;
        }
        if (!placed) return false;
    }
    std::vector<std::uint64_t>().swap(hash);
    std::vector<std::uint32_t>().swap(member);

    std::vector<Entry>().swap(entries_);
    kit::ReserveWithHugePages(&entries_, size);
    entries_.assign(size, Entry{});
    long_tokens_.clear();
    for (std::size_t e = 0; e < size; ++e) {
        if (token_at[e] == kFree) continue;
        const TokenAt& token = tokens[token_at[e]];
        Entry& entry = entries_[e];
        const TokenKey key = key_of(token);
        entry.head = key.head;
        entry.tail = key.tail;
        entry.length = token.length;
        entry.context = token.context;
        entry.group = token.group;
        entry.row = token.row;
        if (token.length > 16) long_tokens_[e] = std::string(padded.substr(token.at, token.length));
    }
    return true;
}

TokenIndex::Reader TokenIndex::Read() const {
    return {entries_.data(), entries_.size(), seeds_.data(), seeds_.size(), salt_, this,
            filter_.data(),  filter_shift_};
}

}  // namespace quorvane::rewrite
