#include "rewrite/engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <numeric>
#include <span>
#include <stdexcept>
#include <utility>

#include "kit/spin.h"
#include "kit/text_kit.h"
#include "kit/unicode.h"
#include "rewrite/text_scan.h"

namespace quorvane::rewrite {
namespace {

constexpr char kBoundaries[4] = {' ', ',', '.', ':'};

// Rows of tokens are numbered in 32 bits with room for a boundary
// character's place (row * 4 + place).
constexpr std::size_t kMaxRows = std::size_t{1} << 30;

constexpr auto kBoundaryIndex = [] {
    std::array<signed char, 256> table{};
    for (auto& t : table) t = -1;
    table[' '] = 0, table[','] = 1, table['.'] = 2, table[':'] = 3;
    return table;
}();

std::string Protect(std::string_view text) { return kit::Replace(text, " ", "%%", 0); }

}  // namespace

std::uint64_t count_words(std::string_view text) {
    // The plain definition, one character at a time; the engine counts in its
    // scan of the text, and the tests hold the two equal.
    std::uint64_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        i += cp.length;
        const bool word = IsWordCharacter(cp.value);
        if (word && !in_word) ++words;
        in_word = word;
    }
    return words;
}

std::string ReplaceAllCounting(std::string_view text, std::string_view pattern,
                               std::string_view replacement, int mode, std::uint64_t* count) {
    const std::string r = kit::Replace(replacement, " ", "%%", 1);
    const kit::CompareMode m = mode == 1 ? kit::CompareMode::kIgnoreCase : kit::CompareMode::kExact;
    std::string out;
    std::size_t rest = 0;
    for (;;) {
        const kit::Occurrence hit = kit::Find(text, pattern, m, rest);
        if (hit.begin == std::string_view::npos) break;
        out.append(text.substr(rest, hit.begin - rest));
        out.append(r);
        rest = hit.end;
        ++*count;
    }
    out.append(text.substr(rest));
    return out;
}

std::string RewriteResult::Report() const {
    return std::to_string(replacements) + " Replacements on " + std::to_string(words) + " words.";
}

namespace {

// Most pieces of the output are a few words or one group: a piece of up to
// kBlock bytes is copied as one fixed block where its source may be read that
// far, since a copy of variable length costs a branch per size class.
constexpr std::size_t kBlock = 64;

// Copies `size` bytes; `readable`: how many bytes from `from` on may be read.
inline void CopyPiece(char* to, const char* from, std::size_t size, std::size_t readable) {
    if (size <= kBlock && readable >= kBlock) {
        std::memcpy(to, from, kBlock);
    } else {
        std::memcpy(to, from, size);
    }
}

// A growing output buffer over a string, cut to size at the end, with room
// for a block past what is written.
class OutputBuffer {
public:
    // The string's bytes are opened (and zero-filled, as a string must) a
    // step at a time as they are written, so that they are written while
    // still in the cache, not filled once and fetched again.
    static constexpr std::size_t kStep = 64 * 1024;

    explicit OutputBuffer(std::size_t capacity) { data_.reserve(std::max<std::size_t>(capacity, 4 * kBlock)); }

    // `readable`: how many bytes from text.data() on may be read.
    void Append(std::string_view text, std::size_t readable) {
        Reserve(text.size());
        CopyPiece(data_.data() + used_, text.data(), text.size(), readable);
        used_ += text.size();
    }
    void Append(char c) {
        Reserve(1);
        data_[used_++] = c;
    }

    // Room for `size` more bytes, and a block past them.
    void Reserve(std::size_t size) {
        if (data_.size() - used_ < size + kBlock) [[unlikely]] Open(size);
    }

    // For a run of pieces written straight through a pointer: where the next
    // byte goes and where the open bytes end, then where the run stopped.
    char* cursor() { return data_.data() + used_; }
    const char* limit() const { return data_.data() + data_.size(); }
    void Seek(const char* cursor) { used_ = static_cast<std::size_t>(cursor - data_.data()); }

    std::string Take() {
        data_.resize(used_);
        used_ = 0;
        return std::move(data_);
    }

private:
    [[gnu::noinline]] void Open(std::size_t size) {
        if (data_.capacity() - used_ < size + kBlock) data_.reserve(std::max(data_.capacity() * 2, used_ + size + kBlock));
        data_.resize(std::min(data_.capacity(), std::max(data_.size() + kStep, used_ + size + kBlock)));
    }

    std::string data_;
    std::size_t used_ = 0;
};

// Writes text with every "%%", from left to right, turned into a blank, as
// the loop's last pass does over the whole buffer. No character but "%"
// lower-cases to "%", so the pass's ignoring of case changes nothing.
class BlankRestorer {
public:
    explicit BlankRestorer(std::size_t size) : out_(size) {}

    void Write(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            if (pending_) {
                pending_ = false;
                if (text[pos] == '%') {
                    out_.Append(' ');
                    ++pos;
                    continue;
                }
                out_.Append('%');
            }
            const void* hit = std::memchr(text.data() + pos, '%', text.size() - pos);
            if (hit == nullptr) {
                out_.Append(text.substr(pos), text.size() - pos);
                return;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            out_.Append(text.substr(pos, at - pos), text.size() - pos);
            pending_ = true;
            pos = at + 1;
        }
    }

    bool pending() const { return pending_; }
    // Appends text that needs no restoring, when nothing is pending.
    void Append(std::string_view text, std::size_t readable) { out_.Append(text, readable); }
    void Append(char c) { out_.Append(c); }
    OutputBuffer& buffer() { return out_; }

    std::string Finish() {
        if (pending_) out_.Append('%');
        pending_ = false;
        return out_.Take();
    }

private:
    OutputBuffer out_;
    bool pending_ = false;
};

// A term's two group texts in the group buffer: the lengths of both (32 bits
// each), then " " + RuleWithoutTerm as the last pass leaves it, then the group
// with its blanks as "%%".
struct GroupTexts {
    const char* restored;
    std::uint32_t restored_length;
    std::uint32_t protected_length;

    std::string_view Protected() const { return {restored + restored_length, protected_length}; }
};

inline GroupTexts ReadGroup(const char* at) {
    std::uint32_t lengths[2];
    std::memcpy(lengths, at, sizeof lengths);
    return {at + sizeof lengths, lengths[0], lengths[1]};
}

struct Match {
    std::uint64_t priority;  // where the term's group stands * 4 + boundary: the loop's order
    std::size_t start;       // the blank
    std::size_t end;         // after the boundary character
};

// Matches that overlap form a component; components never interact, so each
// is resolved on its own as soon as the scan has left it. Matches arrive in
// text order.
//
// A match is taken in the loop's order (term, boundary, then left to right)
// unless it overlaps one taken before: it is taken exactly when no match that
// overlaps it and comes earlier in that order is taken.
//
// One list holds the matches taken so far, in text order, and after them the
// matches of the component still open; most components are one match, which
// is then taken where it stands.
class Components {
public:
    // `chain`: the match is a whole token, so it can overlap only the
    // matches just before and just after it, on one blank.
    void Add(const Match& m, bool chain) {
        if (m.start >= end_) Close();
        list_.push_back(m);
        chain_ = chain_ && chain;
        end_ = std::max(end_, m.end);
    }

    void Close() {
        const std::size_t count = list_.size() - open_;
        if (count == 2 && chain_) {
            // Two whole tokens on one blank: the one earlier in the order.
            const Match& right = list_[open_ + 1];
            if (right.priority < list_[open_].priority) list_[open_] = right;
            list_.pop_back();
        } else if (count > 1) {
            Resolve();
        }
        open_ = list_.size();
        chain_ = true;
    }

    // The matches taken so far.
    std::span<const Match> taken() const { return {list_.data(), open_}; }
    // Forgets them, once written.
    void DropTaken() {
        list_.erase(list_.begin(), list_.begin() + static_cast<std::ptrdiff_t>(open_));
        open_ = 0;
    }

private:
    [[gnu::noinline]] void Resolve() {
        const std::span<Match> matches(list_.data() + open_, list_.size() - open_);
        if (chain_) {
            ResolveChain(matches);
        } else if (matches.size() <= kSmall) {
            ResolveSmall(matches);
        } else {
            ResolveAny(matches);
        }
        std::size_t kept = open_;
        for (std::size_t k = 0; k < matches.size(); ++k) {
            if (taken_[k]) list_[kept++] = matches[k];
        }
        list_.resize(kept);
    }

    // A chain: match k overlaps k - 1 and k + 1 only. It is cut into runs
    // whose order falls from left to right; the last of a run is taken unless
    // it is the run's only match and its left neighbour (earlier in the order)
    // is taken; going left from there, every other match is taken.
    void ResolveChain(std::span<const Match> matches) {
        const std::size_t count = matches.size();
        taken_.resize(count);
        for (std::size_t first = 0; first < count;) {
            std::size_t last = first;
            while (last + 1 < count && matches[last + 1].priority < matches[last].priority) ++last;
            const bool left_taken = first > 0 && taken_[first - 1];
            taken_[last] = last != first || !left_taken;
            for (std::size_t k = last; k > first + 1; --k) taken_[k - 1] = !taken_[k];
            if (last != first) taken_[first] = !taken_[first + 1] && !left_taken;
            first = last + 1;
        }
    }

    // A few matches: in the loop's order, each against the matches already
    // taken.
    static constexpr std::size_t kSmall = 8;
    void ResolveSmall(std::span<const Match> matches) {
        const std::size_t count = matches.size();
        std::size_t order[kSmall];
        for (std::size_t k = 0; k < count; ++k) {
            std::size_t at = k;
            for (; at > 0; --at) {
                const Match& before = matches[order[at - 1]];
                if (before.priority < matches[k].priority ||
                    (before.priority == matches[k].priority && before.start < matches[k].start)) {
                    break;
                }
                order[at] = order[at - 1];
            }
            order[at] = k;
        }
        taken_.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const Match& m = matches[order[i]];
            bool free = true;
            for (std::size_t j = 0; j < i; ++j) {
                const Match& t = matches[order[j]];
                if (taken_[order[j]] && t.start < m.end && m.start < t.end) free = false;
            }
            taken_[order[i]] = free ? 1 : 0;
        }
    }

    // Any component: the matches in the loop's order, each against the text
    // already taken.
    void ResolveAny(std::span<const Match> matches) {
        const std::size_t count = matches.size();
        order_.resize(count);
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            const Match& x = matches[a];
            const Match& y = matches[b];
            return x.priority != y.priority ? x.priority < y.priority : x.start < y.start;
        });
        const std::size_t base = matches.front().start;
        used_.assign(end_ - base, 0);
        taken_.assign(count, 0);
        for (const std::size_t k : order_) {
            const auto begin = used_.begin() + static_cast<std::ptrdiff_t>(matches[k].start - base);
            const auto end = used_.begin() + static_cast<std::ptrdiff_t>(matches[k].end - base);
            if (std::find(begin, end, 1) != end) continue;
            std::fill(begin, end, 1);
            taken_[k] = 1;
        }
    }

    std::vector<Match> list_;
    std::size_t open_ = 0;  // where the open component begins in list_
    bool chain_ = true;
    std::vector<std::size_t> order_;
    std::vector<unsigned char> used_;
    std::vector<unsigned char> taken_;
    std::size_t end_ = 0;
};

std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Keeps the first n bytes of eight loaded ones, for n from 0 to 8.
constexpr auto kHeadMask = [] {
    std::array<std::uint64_t, 9> masks{};
    for (unsigned n = 1; n <= 8; ++n) {
        const std::uint64_t low = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        masks[n] = std::endian::native == std::endian::little ? low : ~std::uint64_t{0} << (64 - 8 * n);
    }
    return masks;
}();

// A token's first eight bytes, zero past its end. `key` may be read up to
// eight bytes past its end.
std::uint64_t Head(const char* key, std::size_t length) { return Load8(key) & kHeadMask[length < 8 ? length : 8]; }

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    return x ^ (x >> 32);
}

// x scaled to [0, n).
std::size_t FastRange(std::uint64_t x, std::size_t n) {
    return static_cast<std::size_t>((static_cast<unsigned __int128>(x) * n) >> 64);
}

// A token as the index compares and hashes it. The hash covers every
// byte; head, tail and length decide equality for up to sixteen bytes.
struct TokenKey {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint64_t hash;
};

// The bytes between the first and the last eight of a long token.
[[gnu::noinline]] std::uint64_t HashMiddle(std::uint64_t h, const char* key, std::size_t length) {
    for (std::size_t at = 8; at + 8 < length; at += 8) h = Mix(h ^ Load8(key + at));
    return h;
}

// `key` may be read up to eight bytes past its end. No branch for tokens of
// up to sixteen bytes.
TokenKey MakeKey(std::uint32_t context, const char* key, std::size_t length, std::uint64_t salt) {
    const std::size_t last = length > 8 ? length : 8;
    const std::uint64_t head = Head(key, length);
    const std::uint64_t tail = Load8(key + last - 8) & (std::uint64_t{0} - (length > 8 ? 1u : 0u));
    std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^
                      ((length + (std::uint64_t{context} << 32)) * 0x165667B19E3779F9ull) ^ salt;
    if (length > 16) h = HashMiddle(h, key, length);
    return {head, tail, h ^ (h >> 32)};
}

std::uint32_t CutLength(std::size_t length) {
    return length < 0xFFFFFFFFu ? static_cast<std::uint32_t>(length) : 0xFFFFFFFEu;
}

// A token's bit in a filter of 2^(64 - shift) bits, from its context and
// first eight bytes. `key` may be read up to eight bytes past its end.
std::uint64_t FilterBit(std::uint32_t context, const char* key, std::size_t length, unsigned shift) {
    // One product for a first token (context 0). Tokens of more than eight
    // bytes that begin alike share a bit: that costs a look-up, nothing more.
    return ((Head(key, length) + std::uint64_t{context} * 0x9E3779B97F4A7C15ull) * 0xD6E8FEB86659FD93ull) >> shift;
}

// Where a token goes, given its bucket's seed.
std::size_t EntryOf(std::uint64_t hash, std::uint16_t seed, std::size_t size) {
    return FastRange((hash + seed) * 0xBF58476D1CE4E5B9ull, size);
}

}  // namespace

RewriteEngine::TokenIndex::TokenIndex() { Build({}); }

void RewriteEngine::TokenIndex::Build(const std::vector<Token>& tokens) {
    const std::size_t n = tokens.size();
    unsigned bits = 6;
    while ((std::size_t{1} << bits) < 32 * n) ++bits;
    filter_.assign((std::size_t{1} << bits) / 64, 0);
    filter_shift_ = 64 - bits;
    // The keys are read up to eight bytes past their ends.
    std::vector<std::string> padded;
    padded.reserve(n);
    for (const Token& token : tokens) {
        padded.push_back(token.text + std::string(8, '\0'));
        const std::uint64_t bit = FilterBit(token.context, padded.back().data(), token.text.size(), filter_shift_);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }

    // Two tokens whose hashes are equal cannot be told apart by any seed;
    // a new salt makes new hashes.
    for (salt_ = 0;; ++salt_) {
        if (TryBuild(tokens, padded, n + n / 8 + 1 + (salt_ >= 4 ? n : 0))) return;
    }
}

// Tokens go into buckets by hash; from the fullest bucket down, each bucket
// gets the first seed that puts its tokens into free entries.
bool RewriteEngine::TokenIndex::TryBuild(const std::vector<Token>& tokens, const std::vector<std::string>& padded,
                                         std::size_t size) {
    const std::size_t n = tokens.size();
    std::vector<TokenKey> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) keys.push_back(MakeKey(tokens[i].context, padded[i].data(), tokens[i].text.size(), salt_));
    std::vector<std::vector<std::size_t>> buckets(n / 4 + 1);
    for (std::size_t i = 0; i < n; ++i) buckets[FastRange(keys[i].hash, buckets.size())].push_back(i);
    std::vector<std::size_t> order(buckets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    seeds_.assign(buckets.size(), 0);
    entries_.assign(size, Entry{});
    long_tokens_.clear();
    std::vector<unsigned char> used(size, 0);
    std::vector<std::size_t> at;
    for (const std::size_t b : order) {
        const std::vector<std::size_t>& members = buckets[b];
        if (members.empty()) break;
        bool placed = false;
        for (std::uint32_t seed = 0; seed <= 0xFFFF && !placed; ++seed) {
            at.clear();
            for (const std::size_t i : members) {
                const std::size_t e = EntryOf(keys[i].hash, static_cast<std::uint16_t>(seed), size);
                if (used[e] != 0 || std::find(at.begin(), at.end(), e) != at.end()) break;
                at.push_back(e);
            }
            if (at.size() != members.size()) continue;
            for (std::size_t k = 0; k < members.size(); ++k) {
                const Token& token = tokens[members[k]];
                used[at[k]] = 1;
                Entry& entry = entries_[at[k]];
                entry = token.entry;
                entry.head = keys[members[k]].head;
                entry.tail = keys[members[k]].tail;
                entry.context = token.context;
                entry.length = CutLength(token.text.size());
                if (token.text.size() > 16) long_tokens_[at[k]] = token.text;
            }
            seeds_[b] = static_cast<std::uint16_t>(seed);
            placed = true;
        }
        if (!placed) return false;
    }
    return true;
}

RewriteEngine::TokenIndex::Reader RewriteEngine::TokenIndex::Read() const {
    return {entries_.data(), entries_.size(), seeds_.data(), seeds_.size(), salt_, this, filter_.data(), filter_shift_};
}

inline std::uint64_t RewriteEngine::TokenIndex::Reader::Bit(std::uint32_t context, const char* key, std::size_t length) const {
    const std::uint64_t bit = FilterBit(context, key, length, filter_shift);
    return (filter[bit / 64] >> (bit % 64)) & 1;
}

inline bool RewriteEngine::TokenIndex::Reader::MayHold(std::uint32_t context, const char* key, std::size_t length) const {
    return Bit(context, key, length) != 0;
}

inline RewriteEngine::TokenIndex::Place RewriteEngine::TokenIndex::Reader::Locate(std::uint32_t context, const char* key,
                                                                                    std::size_t length) const {
    const TokenKey k = MakeKey(context, key, length, salt);
    return {k.head, k.tail, EntryOf(k.hash, seeds[FastRange(k.hash, bucket_count)], entry_count)};
}

inline const RewriteEngine::TokenIndex::Entry& RewriteEngine::TokenIndex::Reader::At(const Place& place, std::uint32_t context,
                                                                                     const char* key, std::size_t length) const {
    static const Entry kMiss;
    const Entry& entry = entries[place.at];
    bool hit = ((entry.head ^ place.head) | (entry.tail ^ place.tail) | (entry.context ^ context) | (entry.length ^ CutLength(length))) == 0;
    if (length > 16) [[unlikely]] {
        hit = hit && index->long_tokens_.at(place.at) == std::string_view(key, length);
    }
    return hit ? entry : kMiss;
}

inline const RewriteEngine::TokenIndex::Entry& RewriteEngine::TokenIndex::Reader::Find(std::uint32_t context, const char* key,
                                                                                       std::size_t length) const {
    return At(Locate(context, key, length), context, key, length);
}

RewriteEngine::RewriteEngine(const RuleBase& rules) {
    // Every term, in rule order then line order. Identical terms later in the
    // order can never take anything the first one left, so only the first is
    // kept. A term with a capital letter never matches the lower-cased text.
    struct Row {
        std::uint32_t group = TokenIndex::kNoGroup;
        bool longer = false;
    };
    std::vector<Row> rows;
    // By (0, first token) and (1 + context, further token).
    std::map<std::pair<std::uint64_t, std::string>, std::uint32_t> row_of;
    for (const std::string& rule : rules.lstReglas()) {
        for (const std::string& term : SplitRuleIntoTerms(rule)) {
            const std::string group = Protect(RuleWithoutTerm(rule, term));
            BlankRestorer restored(group.size() + 1);
            restored.Append(' ');
            restored.Write(group);
            const std::string text = restored.Finish();
            const std::size_t at = groups_.size();
            if (at + 8 + text.size() + group.size() + kBlock >= TokenIndex::kNoGroup) {
                throw std::length_error("rule base: its groups take more than 4 GB");
            }
            const std::uint32_t lengths[2] = {static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(group.size())};
            groups_.append(reinterpret_cast<const char*>(lengths), sizeof lengths);
            groups_ += text;
            groups_ += group;
            if (kit::LowerCase(term) != term) continue;

            std::uint64_t key = 0;
            std::uint32_t row = TokenIndex::kNoRow;
            std::size_t from = 0;
            for (;;) {
                std::size_t cut = from;
                while (cut < term.size() && kBoundaryIndex[static_cast<unsigned char>(term[cut])] < 0) ++cut;
                const auto [it, added] = row_of.try_emplace({key, term.substr(from, cut - from)}, static_cast<std::uint32_t>(rows.size()));
                if (added) {
                    if (rows.size() >= kMaxRows) throw std::length_error("rule base: more than 1,073,741,824 rows of tokens");
                    rows.emplace_back();
                }
                row = it->second;
                if (cut == term.size()) break;
                rows[row].longer = true;
                key = 1 + std::uint64_t{row} * 4 + static_cast<std::uint64_t>(kBoundaryIndex[static_cast<unsigned char>(term[cut])]);
                from = cut + 1;
            }
            if (rows[row].group == TokenIndex::kNoGroup) rows[row].group = static_cast<std::uint32_t>(at);
        }
    }
    // Padded, so that the output may copy any group as a fixed block.
    groups_.append(kBlock, '\0');

    std::vector<TokenIndex::Token> first;
    std::vector<TokenIndex::Token> next;
    for (const auto& [key, row] : row_of) {
        TokenIndex::Token token{static_cast<std::uint32_t>(key.first == 0 ? 0 : key.first - 1), key.second, {}};
        token.entry.group = rows[row].group;
        if (rows[row].longer) token.entry.row = row;
        (key.first == 0 ? first : next).push_back(std::move(token));
    }
    first_tokens_.Build(first);
    next_tokens_.Build(next);
}

RewriteResult RewriteEngine::Reescribir(std::string_view text, kit::Random& random) const {
    const std::string spun = kit::Spin(text, random);
    return RewriteSpun(spun);
}

RewriteResult RewriteEngine::RewriteSpun(std::string_view text) const {
    const ScannedText scan = ScanText(text);
    const char* data = scan.lower.data();
    RewriteResult result;
    result.words = scan.words;

    // The buffer the loop ends with (original text, groups with their blanks
    // as "%%"), written through its last pass. Only a text with a "%" needs
    // that pass over its own bytes.
    const bool percent = scan.percent;
    BlankRestorer out(2 * text.size());
    std::size_t copied = 0;
    // The text from `copied` to `to`, as it stands.
    auto copy_text = [&](std::size_t to) {
        if (percent) {
            out.Write(text.substr(copied, to - copied));
        } else {
            out.Append(text.substr(copied, to - copied), text.size() - copied);
        }
    };
    const std::size_t groups_readable = groups_.size();
    // A match, and the text before it, in a text with a "%".
    auto write_restoring = [&](const Match& m) {
        copy_text(scan.Original(m.start));
        const GroupTexts group = ReadGroup(groups_.data() + m.priority / 4);
        const char boundary = kBoundaries[m.priority % 4];
        if (out.pending()) {
            out.Write("%%");
            out.Write(group.Protected());
            out.Write(boundary == ' ' ? std::string_view("%%") : std::string_view(&boundary, 1));
        } else {
            // The group ends in "}", so its "%%" pairs are its own.
            out.Append(std::string_view(group.restored, group.restored_length),
                       static_cast<std::size_t>(groups_.data() + groups_readable - group.restored));
            out.Append(boundary);
        }
        copied = scan.Original(m.end);
    };
    Components components;
    // Writes the matches taken so far, each after the text before it.
    // Everything the loop reads is held in locals: its writes through a char
    // pointer could otherwise be to anything in memory.
    auto write_taken = [&] {
        const std::span<const Match> taken = components.taken();
        result.replacements += taken.size();
        if (percent) {
            for (const Match& m : taken) write_restoring(m);
            components.DropTaken();
            return;
        }
        OutputBuffer& buffer = out.buffer();
        char* to = buffer.cursor();
        const char* limit = buffer.limit();
        const char* groups = groups_.data();
        const char* groups_end = groups + groups_readable;
        const std::size_t* offsets = scan.offset.empty() ? nullptr : scan.offset.data();
        std::size_t from = copied;
        for (const Match& m : taken) {
            const std::size_t start = offsets != nullptr ? offsets[m.start] : m.start;
            const GroupTexts group = ReadGroup(groups + m.priority / 4);
            const std::size_t gap = start - from;
            if (static_cast<std::size_t>(limit - to) < gap + group.restored_length + 1 + kBlock) [[unlikely]] {
                buffer.Seek(to);
                buffer.Reserve(gap + group.restored_length + 1);
                to = buffer.cursor();
                limit = buffer.limit();
            }
            CopyPiece(to, text.data() + from, gap, text.size() - from);
            to += gap;
            CopyPiece(to, group.restored, group.restored_length, static_cast<std::size_t>(groups_end - group.restored));
            to += group.restored_length;
            *to++ = kBoundaries[m.priority % 4];
            from = offsets != nullptr ? offsets[m.end] : m.end;
        }
        buffer.Seek(to);
        copied = from;
        components.DropTaken();
    };

    // From boundary character to boundary character: a token after a blank
    // is looked up, and from there down the trie for terms of more tokens.
    // A term of one token can only be the whole token after the blank.
    //
    // A stretch of the text at a time, in four steps: the tokens after a
    // blank that the filter lets through, gathered with no branch on what the
    // words are (whether a word of prose begins a term cannot be foretold);
    // where each of them would stand in the table, fetched ahead; each looked
    // up and followed down the trie; then the matches taken so far written.
    const TokenIndex::Reader first_tokens = first_tokens_.Read();
    const TokenIndex::Reader next_tokens = next_tokens_.Read();
    constexpr std::size_t kStretchWords = 16;  // of the boundary mask: 1 KB of text
    struct Candidate {
        std::size_t blank;
        std::size_t end;  // the boundary character after the token
        TokenIndex::Place place;
    };
    std::array<Candidate, 64 * kStretchWords> candidates;
    std::uint64_t after_blank = 0;
    std::size_t s = 0;  // the boundary character before the token
    for (std::size_t w0 = 0; w0 < scan.boundaries.size(); w0 += kStretchWords) {
        std::size_t found = 0;
        const std::size_t w1 = std::min(w0 + kStretchWords, scan.boundaries.size());
        for (std::size_t w = w0; w < w1; ++w) {
            for (std::uint64_t bits = scan.boundaries[w]; bits != 0; bits &= bits - 1) {
                const std::size_t end = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                const std::uint64_t token_after_blank = after_blank;
                const std::size_t blank = s;
                after_blank = data[end] == ' ' ? 1 : 0;
                s = end;
                candidates[found].blank = blank;
                candidates[found].end = end;
                found += first_tokens.Bit(0, data + blank + 1, end - blank - 1) & token_after_blank;
            }
        }
        for (std::size_t c = 0; c < found; ++c) {
            Candidate& k = candidates[c];
            k.place = first_tokens.Locate(0, data + k.blank + 1, k.end - k.blank - 1);
            __builtin_prefetch(first_tokens.entries + k.place.at);
        }
        for (std::size_t c = 0; c < found; ++c) {
            const std::size_t blank = candidates[c].blank;
            std::size_t end = candidates[c].end;
            auto boundary = static_cast<std::uint64_t>(kBoundaryIndex[static_cast<unsigned char>(data[end])]);
            const TokenIndex::Entry* entry = &first_tokens.At(candidates[c].place, 0, data + blank + 1, end - blank - 1);
            if (entry->group != TokenIndex::kNoGroup) {
                __builtin_prefetch(groups_.data() + entry->group);
                components.Add({std::uint64_t{entry->group} * 4 + boundary, blank, end + 1}, true);
            }
            while (entry->row != TokenIndex::kNoRow) {
                const std::size_t next = end + 1;
                end = scan.NextBoundary(next);
                if (end == std::string::npos) break;
                const std::uint32_t context = entry->row * 4 + static_cast<std::uint32_t>(boundary);
                if (!next_tokens.MayHold(context, data + next, end - next)) break;
                entry = &next_tokens.Find(context, data + next, end - next);
                boundary = static_cast<std::uint64_t>(kBoundaryIndex[static_cast<unsigned char>(data[end])]);
                if (entry->group != TokenIndex::kNoGroup) {
                    components.Add({std::uint64_t{entry->group} * 4 + boundary, blank, end + 1}, false);
                }
            }
        }
        write_taken();
    }
    components.Close();
    write_taken();
    copy_text(text.size());
    result.spintax = out.Finish();
    return result;
}

std::string RuleBodyRewriter::RewriteAndSpin(const std::string& body, kit::Random& random) {
    const RewriteResult rewritten = engine_->Reescribir(body, random);
    return kit::Spin(rewritten.spintax, random);
}

}  // namespace quorvane::rewrite
