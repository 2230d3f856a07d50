#include "rewrite/engine.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <utility>

#include "kit/spin.h"
#include "kit/text_kit.h"
#include "kit/unicode.h"

namespace quorvane::rewrite {
namespace {

constexpr char kBoundaries[4] = {' ', ',', '.', ':'};

constexpr auto kBoundaryIndex = [] {
    std::array<signed char, 256> table{};
    for (auto& t : table) t = -1;
    table[' '] = 0, table[','] = 1, table['.'] = 2, table[':'] = 3;
    return table;
}();

constexpr auto kLowerAscii = [] {
    std::array<unsigned char, 128> table{};
    for (int c = 0; c < 128; ++c) table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return table;
}();

// Letters, digits, apostrophes and full stops of ASCII.
constexpr auto kAsciiWord = [] {
    std::array<bool, 128> table{};
    for (int c = 0; c < 128; ++c) {
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '\'' || c == '.';
    }
    return table;
}();

// FNV-1a, one byte at a time, so that the scan can hash a token as it reads it.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;
inline std::uint64_t HashByte(std::uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
}

// How many bytes at the start of `text` are ASCII, eight at a time.
std::size_t AsciiPrefix(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, text.data() + i, 8);
        if (chunk & 0x8080808080808080ull) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

int BoundaryIndex(char c) {
    switch (c) {
        case ' ': return 0;
        case ',': return 1;
        case '.': return 2;
        case ':': return 3;
        default: return -1;
    }
}

bool IsWordCharacter(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '\'' || c == '.';
    }
    if (c >= kit::kRawByteBase) return false;
    return c == 0x2019 || u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c));
}

std::string Protect(std::string_view text) { return kit::Replace(text, " ", "%%", 0); }

}  // namespace

std::uint64_t count_words(std::string_view text) {
    std::uint64_t words = 0;
    bool in_word = false;
    // ASCII runs without a branch a byte: a word starts where a word
    // character follows a character that is none.
    const std::size_t ascii = AsciiPrefix(text);
    unsigned previous = 0;
    for (std::size_t k = 0; k < ascii; ++k) {
        const unsigned word = kAsciiWord[static_cast<unsigned char>(text[k])];
        words += word & ~previous;
        previous = word;
    }
    in_word = previous != 0;
    for (std::size_t i = ascii; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            const bool word = kAsciiWord[b];
            words += word && !in_word;
            in_word = word;
            ++i;
            continue;
        }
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

// The lower-cased text, and where a character's length changed, the offset in
// the original text of each of its bytes.
struct LowerText {
    std::string text;
    std::vector<std::size_t> offset;  // empty while every offset is the same
    std::size_t Original(std::size_t at) const { return offset.empty() ? at : offset[at]; }
};

LowerText Lower(std::string_view text) {
    LowerText lower;
    lower.text.resize(text.size());
    char* out = lower.text.data();
    // ASCII, the common case: a plain loop the compiler turns into vector code.
    const std::size_t ascii = AsciiPrefix(text);
    for (std::size_t k = 0; k < ascii; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        out[k] = static_cast<char>(b + (static_cast<unsigned>(b - 'A') < 26u ? 32 : 0));
    }
    std::size_t i = ascii;
    if (i == text.size()) return lower;
    lower.text.resize(i);
    bool mapped = false;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            lower.text.push_back(static_cast<char>(kLowerAscii[b]));
            if (mapped) lower.offset.push_back(i);
            ++i;
            continue;
        }
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        const std::size_t before = lower.text.size();
        kit::AppendUtf8(lower.text, kit::ToLower(cp.value));
        const std::size_t grown = lower.text.size() - before;
        if (!mapped && grown != cp.length) {
            mapped = true;
            lower.offset.resize(before);
            for (std::size_t k = 0; k < before; ++k) lower.offset[k] = k;
        }
        if (mapped) lower.offset.insert(lower.offset.end(), grown, i);
        i += cp.length;
    }
    if (mapped) lower.offset.push_back(text.size());
    return lower;
}

// Writes text with every "%%", from left to right, turned into a blank, as
// the loop's last pass does over the whole buffer. No character but "%"
// lower-cases to "%", so the pass's ignoring of case changes nothing.
class BlankRestorer {
public:
    explicit BlankRestorer(std::size_t size) { out_.reserve(size); }

    void Write(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            if (pending_) {
                pending_ = false;
                if (text[pos] == '%') {
                    out_.push_back(' ');
                    ++pos;
                    continue;
                }
                out_.push_back('%');
            }
            const void* hit = std::memchr(text.data() + pos, '%', text.size() - pos);
            if (hit == nullptr) {
                out_.append(text.substr(pos));
                return;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            out_.append(text.substr(pos, at - pos));
            pending_ = true;
            pos = at + 1;
        }
    }

    bool pending() const { return pending_; }
    // Appends text that needs no restoring, when nothing is pending.
    void Append(std::string_view text) { out_.append(text); }

    std::string Finish() {
        if (pending_) out_.push_back('%');
        pending_ = false;
        return std::move(out_);
    }

private:
    std::string out_;
    bool pending_ = false;
};

}  // namespace

std::uint64_t RewriteEngine::TokenTable::Hash(std::string_view key) {
    std::uint64_t h = kHashStart;
    for (const char c : key) h = HashByte(h, c);
    return h | 1;  // 0 marks a free slot
}

void RewriteEngine::TokenTable::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.hash == 0) continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].hash != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

const RewriteEngine::TokenEntry* RewriteEngine::TokenTable::Find(std::string_view key,
                                                                 std::uint64_t hash) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.hash == 0) return nullptr;
        if (slot.hash == hash && slot.length == key.size() &&
            std::memcmp(pool_.data() + slot.offset, key.data(), key.size()) == 0) {
            return &slot.entry;
        }
    }
}

RewriteEngine::TokenEntry* RewriteEngine::TokenTable::FindOrAdd(std::string_view key) {
    const std::uint64_t hash = Hash(key);
    if (const TokenEntry* found = Find(key, hash)) return const_cast<TokenEntry*>(found);
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].hash != 0) at = (at + 1) & mask;
    slots_[at] = {hash, static_cast<std::uint32_t>(pool_.size()), static_cast<std::uint32_t>(key.size()), {}};
    pool_.append(key);
    ++used_;
    return &slots_[at].entry;
}

RewriteEngine::RewriteEngine(const RuleBase& rules) {
    // Every term, in rule order then line order. Identical terms later in the
    // order can never take anything the first one left, so only the first is
    // indexed. A term with a capital letter never matches the lower-cased text.
    for (const std::string& rule : rules.lstReglas()) {
        for (const std::string& term : SplitRuleIntoTerms(rule)) {
            const auto index = static_cast<std::int64_t>(terms_.size());
            std::string group = Protect(RuleWithoutTerm(rule, term));
            BlankRestorer restored(group.size());
            restored.Write(group);
            terms_.push_back({group, restored.Finish()});
            if (kit::LowerCase(term) != term) continue;
            std::size_t cut = 0;
            while (cut < term.size() && BoundaryIndex(term[cut]) < 0) ++cut;
            TokenEntry* entry = tokens_.FindOrAdd(std::string_view(term.data(), cut));
            if (cut == term.size()) {
                if (entry->single < 0) entry->single = index;
                continue;
            }
            if (entry->long_list < 0) {
                entry->long_list = static_cast<std::int64_t>(long_terms_.size());
                long_terms_.emplace_back();
            }
            auto& candidates = long_terms_[static_cast<std::size_t>(entry->long_list)];
            const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                          [&](const LongTerm& t) { return t.text == term; });
            if (!seen) candidates.push_back({index, term});
        }
    }
}

RewriteResult RewriteEngine::Reescribir(std::string_view text, kit::Random& random) const {
    const std::string spun = kit::Spin(text, random);
    return RewriteSpun(spun);
}

RewriteResult RewriteEngine::RewriteSpun(std::string_view text) const {
    RewriteResult result;
    result.words = count_words(text);
    const LowerText lower = Lower(text);
    const std::size_t n = lower.text.size();
    const char* data = lower.text.data();

    struct Match {
        std::uint64_t priority;  // term * 4 + boundary: the loop's order
        std::size_t start;       // the blank
        std::size_t end;         // after the boundary character
    };
    // Matches that overlap form a component; components never interact, so
    // each is resolved on its own, in the loop's order, and the taken ones
    // come out in text order.
    std::vector<Match> taken;
    std::vector<Match> component;
    std::vector<unsigned char> used;
    std::size_t component_end = 0;

    auto resolve = [&] {
        if (used.empty()) used.assign(n, 0);
        std::sort(component.begin(), component.end(), [](const Match& a, const Match& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.start < b.start;
        });
        const std::size_t first_taken = taken.size();
        for (const Match& m : component) {
            const auto begin = used.begin() + static_cast<std::ptrdiff_t>(m.start);
            const auto end = used.begin() + static_cast<std::ptrdiff_t>(m.end);
            if (std::find(begin, end, 1) != end) continue;
            std::fill(begin, end, 1);
            taken.push_back(m);
        }
        std::sort(taken.begin() + static_cast<std::ptrdiff_t>(first_taken), taken.end(),
                  [](const Match& a, const Match& b) { return a.start < b.start; });
        component.clear();
    };
    // The current component while it holds a single match, the common case.
    bool lone = false;
    Match lone_match{};
    auto flush = [&] {
        if (lone) {
            taken.push_back(lone_match);
            lone = false;
        } else if (!component.empty()) {
            resolve();
        }
    };
    auto add = [&](std::int64_t term, std::size_t s, std::size_t at) {
        // `at` is the boundary character after the term.
        const Match m{static_cast<std::uint64_t>(term) * 4 +
                          static_cast<std::uint64_t>(kBoundaryIndex[static_cast<unsigned char>(data[at])]),
                      s, at + 1};
        if (s >= component_end) {
            flush();
            lone = true;
            lone_match = m;
        } else {
            if (lone) component.push_back(lone_match);
            lone = false;
            component.push_back(m);
        }
        component_end = std::max(component_end, m.end);
    };
    taken.reserve(n / 16);

    // From blank to blank: the token after a blank runs to the next boundary
    // character, and a term without a boundary character can only be that
    // whole token.
    const void* first_blank = std::memchr(data, ' ', n);
    std::size_t s = first_blank == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(first_blank) - data);
    while (s < n) {
        std::size_t end = s + 1;
        std::uint64_t hash = kHashStart;
        while (end < n && kBoundaryIndex[static_cast<unsigned char>(data[end])] < 0) {
            hash = HashByte(hash, data[end]);
            ++end;
        }
        if (end >= n) break;  // no boundary character follows: nothing more matches
        const std::string_view token(data + s + 1, end - s - 1);
        if (const TokenEntry* entry = tokens_.Find(token, hash | 1)) {
            if (entry->long_list >= 0) {
                for (const LongTerm& t : long_terms_[static_cast<std::size_t>(entry->long_list)]) {
                    const std::size_t after = s + 1 + t.text.size();
                    if (after < n && kBoundaryIndex[static_cast<unsigned char>(data[after])] >= 0 &&
                        std::memcmp(data + s + 1, t.text.data(), t.text.size()) == 0) {
                        add(t.term, s, after);
                    }
                }
            }
            if (entry->single >= 0) add(entry->single, s, end);
        }
        // The next blank: most often the boundary character itself.
        s = end;
        if (data[s] != ' ') {
            const void* next = std::memchr(data + s, ' ', n - s);
            s = next == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(next) - data);
        }
    }
    flush();
    result.replacements = taken.size();

    // The buffer the loop ends with (original text, groups with their blanks
    // as "%%"), written through its last pass.
    BlankRestorer out(text.size() + text.size() / 2);
    std::size_t copied = 0;
    for (const Match& m : taken) {
        const std::size_t from = lower.Original(m.start);
        out.Write(text.substr(copied, from - copied));
        const char boundary = kBoundaries[m.priority % 4];
        const Term& term = terms_[m.priority / 4];
        if (out.pending()) {
            out.Write("%%");
            out.Write(term.group);
            out.Write(boundary == ' ' ? std::string_view("%%") : std::string_view(&boundary, 1));
        } else {
            // The group ends in "}", so its "%%" pairs are its own.
            out.Append(" ");
            out.Append(term.restored_group);
            out.Append(boundary == ' ' ? std::string_view(" ") : std::string_view(&boundary, 1));
        }
        copied = lower.Original(m.end);
    }
    out.Write(text.substr(copied));
    result.spintax = out.Finish();
    return result;
}

std::string RuleBodyRewriter::RewriteAndSpin(const std::string& body, kit::Random& random) {
    const RewriteResult rewritten = engine_->Reescribir(body, random);
    return kit::Spin(rewritten.spintax, random);
}

}  // namespace quorvane::rewrite
