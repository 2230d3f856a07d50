#include "kit/spin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace quorvane::kit {
namespace {

constexpr std::size_t kUnmatched = std::numeric_limits<std::size_t>::max();

// The groups of a text, indexed by the ordinal of their "{" among all "{".
struct Groups {
    std::vector<std::size_t> open;       // position of the k-th "{"
    std::vector<std::size_t> close;      // position of its "}", or kUnmatched
    std::vector<std::size_t> sep_begin;  // its separators in `seps`
    std::vector<std::size_t> sep_count;
    std::vector<std::size_t> seps;  // positions of the "|" of each group
};

// The first "{", "|" or "}" at or after `from`, or the text's size. Eight
// bytes at a time: a word with none of the three bytes (0x7B to 0x7D) is
// passed over whole, which makes most of the prose between groups cheap.
std::size_t NextSpintaxCharacter(std::string_view text, std::size_t from) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    while (from < text.size()) {
        if (from + 8 <= text.size()) {
            std::uint64_t x;
            std::memcpy(&x, text.data() + from, 8);
            // Each byte below 0x80 that lies strictly between 0x7A and 0x7E
            // sets its top bit; no carry crosses bytes ("hasbetween" of the
            // bit-twiddling hacks).
            const std::uint64_t low = x & kLow7;
            const std::uint64_t between =
                ((kOnes * (127 + 0x7E)) - low) & ~x & (low + kOnes * (127 - 0x7A)) & kHigh;
            if (between == 0) {
                from += 8;
                continue;
            }
        }
        const std::size_t stop = std::min(text.size(), from + 8);
        for (; from < stop; ++from) {
            const char c = text[from];
            if (c == '{' || c == '|' || c == '}') return from;
        }
    }
    return text.size();
}

// Pairs braces with a stack: a "}" closes the nearest open "{". Braces left
// unpaired can only stand outside every group, so inside a group every "{" is
// paired and every "|" at its own level separates its options.
Groups FindGroups(std::string_view text) {
    Groups g;
    std::vector<std::size_t> stack;          // ordinals of open "{"
    std::vector<std::size_t> pending;        // "|" positions of open groups
    std::vector<std::size_t> pending_start;  // per stack entry, its start in `pending`
    const auto opens = static_cast<std::size_t>(std::count(text.begin(), text.end(), '{'));
    for (auto* v : {&g.open, &g.close, &g.sep_begin, &g.sep_count}) v->reserve(opens);
    for (std::size_t i = NextSpintaxCharacter(text, 0); i < text.size();
         i = NextSpintaxCharacter(text, i + 1)) {
        const char c = text[i];
        if (c == '{') {
            stack.push_back(g.open.size());
            pending_start.push_back(pending.size());
            g.open.push_back(i);
            g.close.push_back(kUnmatched);
            g.sep_begin.push_back(0);
            g.sep_count.push_back(0);
        } else if (c == '|') {
            if (!stack.empty()) pending.push_back(i);
        } else if (c == '}') {
            if (stack.empty()) continue;
            const std::size_t k = stack.back();
            const std::size_t from = pending_start.back();
            stack.pop_back();
            pending_start.pop_back();
            g.close[k] = i;
            g.sep_begin[k] = g.seps.size();
            g.sep_count[k] = pending.size() - from;
            g.seps.insert(g.seps.end(), pending.begin() + static_cast<std::ptrdiff_t>(from),
                          pending.end());
            pending.resize(from);
        }
    }
    return g;
}

}  // namespace

bool LeavesGroupOpen(std::string_view spintax) {
    std::size_t depth = 0;
    for (std::size_t i = NextSpintaxCharacter(spintax, 0); i < spintax.size();
         i = NextSpintaxCharacter(spintax, i + 1)) {
        if (spintax[i] == '{') {
            ++depth;
        } else if (spintax[i] == '}' && depth > 0) {
            --depth;
        }
    }
    return depth > 0;
}

std::string Spin(std::string_view text, Random& random) {
    if (text.find('{') == std::string_view::npos) return std::string(text);
    const Groups g = FindGroups(text);

    struct Resume {
        std::size_t pos;
        std::size_t end;
    };
    std::vector<Resume> resume;
    resume.reserve(64);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    std::size_t end = text.size();
    std::size_t ordinal = 0;  // every "{" before `pos` has a smaller ordinal
    for (;;) {
        if (pos >= end) {
            if (resume.empty()) break;
            pos = resume.back().pos;
            end = resume.back().end;
            resume.pop_back();
            continue;
        }
        const void* hit = std::memchr(text.data() + pos, '{', end - pos);
        if (hit == nullptr) {
            out.append(text.substr(pos, end - pos));
            pos = end;
            continue;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        out.append(text.substr(pos, at - pos));
        while (g.open[ordinal] < at) ++ordinal;
        const std::size_t k = ordinal;
        if (g.close[k] == kUnmatched) {
            out.push_back('{');
            pos = at + 1;
            continue;
        }
        const std::size_t options = g.sep_count[k] + 1;
        const std::size_t choice = random.RandomNumber(
            static_cast<std::uint32_t>(options > UINT32_MAX ? UINT32_MAX : options));
        const std::size_t begin = choice == 0 ? at + 1 : g.seps[g.sep_begin[k] + choice - 1] + 1;
        const std::size_t finish =
            choice + 1 == options ? g.close[k] : g.seps[g.sep_begin[k] + choice];
        resume.push_back({g.close[k] + 1, end});
        pos = begin;
        end = finish;
    }
    return out;
}

}  // namespace quorvane::kit
