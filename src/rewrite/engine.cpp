#include "rewrite/engine.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <utility>

#include "kit/spin.h"
#include "kit/text_kit.h"
#include "kit/unicode.h"

namespace quorvane::rewrite {
namespace {

constexpr char kBoundaries[4] = {' ', ',', '.', ':'};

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

RewriteEngine::RewriteEngine(const RuleBase& rules) {
    // Every term, in rule order then line order. Identical terms later in the
    // order can never take anything the first one left, so only the first is
    // indexed. A term with a capital letter never matches the lower-cased text.
    std::map<std::string, std::int64_t> first_of;
    for (const std::string& rule : rules.lstReglas()) {
        for (const std::string& term : SplitRuleIntoTerms(rule)) {
            const auto index = static_cast<std::int64_t>(terms_.size());
            terms_.push_back({Protect(RuleWithoutTerm(rule, term))});
            if (kit::LowerCase(term) != term) continue;
            first_of.emplace(term, index);
        }
    }
    // A trie built breadth first from the sorted terms, so that the children
    // of every node sit side by side.
    struct Pending {
        std::uint32_t node;
        std::map<std::string, std::int64_t>::const_iterator begin, end;
        std::size_t depth;
    };
    nodes_.emplace_back();
    labels_.push_back(0);
    std::vector<Pending> queue = {{0, first_of.cbegin(), first_of.cend(), 0}};
    for (std::size_t q = 0; q < queue.size(); ++q) {
        auto [node, begin, end, depth] = queue[q];
        if (begin != end && begin->first.size() == depth) {
            nodes_[node].term = begin->second;
            ++begin;
        }
        nodes_[node].first_child = static_cast<std::uint32_t>(nodes_.size());
        while (begin != end) {
            const unsigned char byte = static_cast<unsigned char>(begin->first[depth]);
            auto group_end = begin;
            while (group_end != end && static_cast<unsigned char>(group_end->first[depth]) == byte) {
                ++group_end;
            }
            const auto child = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            labels_.push_back(byte);
            ++nodes_[node].child_count;
            queue.push_back({child, begin, group_end, depth + 1});
            begin = group_end;
        }
    }
}

std::int64_t RewriteEngine::ChildOf(std::uint32_t node, unsigned char byte) const {
    const Node& n = nodes_[node];
    const unsigned char* first = labels_.data() + n.first_child;
    const unsigned char* last = first + n.child_count;
    const unsigned char* hit = std::lower_bound(first, last, byte);
    if (hit == last || *hit != byte) return -1;
    return n.first_child + (hit - first);
}

RewriteResult RewriteEngine::Reescribir(std::string_view text, kit::Random& random) const {
    const std::string spun = kit::Spin(text, random);
    return RewriteSpun(spun);
}

RewriteResult RewriteEngine::RewriteSpun(std::string_view text) const {
    RewriteResult result;
    result.words = count_words(text);

    // The lower-cased text, with the offset in `text` of each of its bytes
    // where lower-casing changed a character's length.
    std::string lower;
    lower.reserve(text.size());
    std::vector<std::size_t> offset;  // used once `mapped`
    bool mapped = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            lower.push_back(static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b));
            if (mapped) offset.push_back(i);
            ++i;
            continue;
        }
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        const std::size_t before = lower.size();
        kit::AppendUtf8(lower, kit::ToLower(cp.value));
        const std::size_t grown = lower.size() - before;
        if (!mapped && grown != cp.length) {
            mapped = true;
            offset.resize(before);
            for (std::size_t k = 0; k < before; ++k) offset[k] = k;
        }
        if (mapped) {
            for (std::size_t k = 0; k < grown; ++k) offset.push_back(i);
        }
        i += cp.length;
    }
    if (mapped) offset.push_back(text.size());
    auto original = [&](std::size_t at) { return mapped ? offset[at] : at; };

    struct Match {
        std::uint64_t priority;  // term * 4 + boundary: the loop's order
        std::size_t start;       // the blank
        std::size_t end;         // after the boundary character
    };
    std::vector<Match> taken;
    std::vector<Match> component;
    std::vector<unsigned char> used(lower.size(), 0);
    std::size_t component_end = 0;

    auto resolve = [&] {
        std::sort(component.begin(), component.end(), [](const Match& a, const Match& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.start < b.start;
        });
        for (const Match& m : component) {
            if (std::any_of(used.begin() + static_cast<std::ptrdiff_t>(m.start),
                            used.begin() + static_cast<std::ptrdiff_t>(m.end),
                            [](unsigned char u) { return u != 0; })) {
                continue;
            }
            std::fill(used.begin() + static_cast<std::ptrdiff_t>(m.start),
                      used.begin() + static_cast<std::ptrdiff_t>(m.end), 1);
            taken.push_back(m);
        }
        component.clear();
    };

    const std::size_t n = lower.size();
    for (std::size_t s = 0; s < n; ++s) {
        if (lower[s] != ' ') continue;
        std::uint32_t node = 0;
        std::size_t at = s + 1;
        for (;;) {
            const std::int64_t term = nodes_[node].term;
            if (term >= 0 && at < n) {
                const int boundary = BoundaryIndex(lower[at]);
                if (boundary >= 0) {
                    if (!component.empty() && s >= component_end) resolve();
                    component.push_back(
                        {static_cast<std::uint64_t>(term) * 4 + static_cast<std::uint64_t>(boundary),
                         s, at + 1});
                    component_end = std::max(component_end, at + 1);
                }
            }
            if (at >= n) break;
            const std::int64_t child = ChildOf(node, static_cast<unsigned char>(lower[at]));
            if (child < 0) break;
            node = static_cast<std::uint32_t>(child);
            ++at;
        }
    }
    resolve();
    std::sort(taken.begin(), taken.end(),
              [](const Match& a, const Match& b) { return a.start < b.start; });
    result.replacements = taken.size();

    std::string buffer;
    buffer.reserve(text.size() + text.size() / 2);
    std::size_t copied = 0;
    for (const Match& m : taken) {
        const std::size_t from = original(m.start);
        buffer.append(text.substr(copied, from - copied));
        const char boundary = kBoundaries[m.priority % 4];
        buffer.append("%%");
        buffer.append(terms_[m.priority / 4].group);
        if (boundary == ' ') {
            buffer.append("%%");
        } else {
            buffer.push_back(boundary);
        }
        copied = original(m.end);
    }
    buffer.append(text.substr(copied));
    // No character but "%" itself lower-cases to "%", so the case-insensitive
    // "%%" pass of the loop is this exact one.
    result.spintax = kit::Replace(buffer, "%%", " ", 0);
    return result;
}

std::string RuleBodyRewriter::RewriteAndSpin(const std::string& body, kit::Random& random) {
    const RewriteResult rewritten = engine_.Reescribir(body, random);
    return kit::Spin(rewritten.spintax, random);
}

}  // namespace quorvane::rewrite
