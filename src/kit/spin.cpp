#include "kit/spin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "kit/huge_pages.h"

namespace quorvane::kit {
namespace {

constexpr std::size_t kUnmatched = std::numeric_limits<std::size_t>::max();

// The option a group of `options` options spins to; past 2^32 - 1 options
// the last ones are never drawn.
std::size_t ChooseOption(std::size_t options, Random& random) {
    return random.RandomNumber(
        static_cast<std::uint32_t>(options > UINT32_MAX ? UINT32_MAX : options));
}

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

// Spins spintax of any nesting, pairing its braces first; its tables are
// kept from one group to the next. Linear in the text and free of
// recursion, whatever the nesting.
class PairedSpinner {
public:
    // Spins the front of `text`, which starts with a "{": up to the "}" that
    // closes that "{", or all of the text when none does. Appends the spin to
    // `out` and returns how many bytes of the text it took.
    std::size_t SpinFirstGroup(std::string_view text, Random& random, std::string& out) {
        const std::size_t taken = FindGroups(text);
        text = text.substr(0, taken);
        std::size_t pos = 0;
        std::size_t end = text.size();
        std::size_t ordinal = 0;  // every "{" before `pos` has a smaller ordinal
        resume_.clear();
        for (;;) {
            if (pos >= end) {
                if (resume_.empty()) break;
                pos = resume_.back().pos;
                end = resume_.back().end;
                resume_.pop_back();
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
            while (open_[ordinal] < at) ++ordinal;
            const std::size_t k = ordinal;
            if (close_[k] == kUnmatched) {
                out.push_back('{');
                pos = at + 1;
                continue;
            }
            const std::size_t options = sep_count_[k] + 1;
            const std::size_t choice = ChooseOption(options, random);
            const std::size_t begin = choice == 0 ? at + 1 : seps_[sep_begin_[k] + choice - 1] + 1;
            const std::size_t finish =
                choice + 1 == options ? close_[k] : seps_[sep_begin_[k] + choice];
            resume_.push_back({close_[k] + 1, end});
            pos = begin;
            end = finish;
        }
        return taken;
    }

private:
    // Pairs braces with a stack: a "}" closes the nearest open "{". Braces
    // left unpaired can only stand outside every group, so inside a group
    // every "{" is paired and every "|" at its own level separates its options.
    // Stops after the "}" that closes the text's first "{" and returns where;
    // the text's size when none does.
    std::size_t FindGroups(std::string_view text) {
        for (auto* v : {&open_, &close_, &sep_begin_, &sep_count_, &seps_, &stack_, &pending_,
                        &pending_start_})
            v->clear();
        for (std::size_t i = NextSpintaxCharacter(text, 0); i < text.size();
             i = NextSpintaxCharacter(text, i + 1)) {
            const char c = text[i];
            if (c == '{') {
                stack_.push_back(open_.size());
                pending_start_.push_back(pending_.size());
                open_.push_back(i);
                close_.push_back(kUnmatched);
                sep_begin_.push_back(0);
                sep_count_.push_back(0);
            } else if (c == '|') {
                if (!stack_.empty()) pending_.push_back(i);
            } else if (c == '}') {
                if (stack_.empty()) continue;
                const std::size_t k = stack_.back();
                const std::size_t from = pending_start_.back();
                stack_.pop_back();
                pending_start_.pop_back();
                close_[k] = i;
                sep_begin_[k] = seps_.size();
                sep_count_[k] = pending_.size() - from;
                seps_.insert(seps_.end(), pending_.begin() + static_cast<std::ptrdiff_t>(from),
                             pending_.end());
                pending_.resize(from);
                if (stack_.empty()) return i + 1;
            }
        }
        return text.size();
    }

    // The groups of the text, indexed by the ordinal of their "{" among all
    // "{": where it stands, where its "}" stands (or kUnmatched), and its
    // bars in seps_. Huge pages: a deeply nested text makes them megabytes.
    HugeVector<std::size_t> open_;
    HugeVector<std::size_t> close_;
    HugeVector<std::size_t> sep_begin_;
    HugeVector<std::size_t> sep_count_;
    HugeVector<std::size_t> seps_;
    // While pairing: the ordinals of the open "{", the bars of the open
    // groups, and where each open group's bars start among them.
    HugeVector<std::size_t> stack_;
    HugeVector<std::size_t> pending_;
    HugeVector<std::size_t> pending_start_;
    // While spinning: where to go on once the option being spun is done.
    struct Resume {
        std::size_t pos;
        std::size_t end;
    };
    HugeVector<Resume> resume_;
};

}  // namespace

std::string Spin(std::string_view text, Random& random) {
    std::size_t open = text.find('{');
    if (open == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    // Group by group, as they are met. A group with no "{" inside, nearly all
    // there are, is closed by its first "}" and its options lie between its
    // bars. Any other "{" is spun with its braces paired, up to the "}" that
    // closes it; when none does, every group before it is closed, so nothing
    // before can pair with what follows, and all the rest is spun so.
    std::vector<std::size_t> bars;
    PairedSpinner paired;
    std::size_t pos = 0;
    while (open != std::string_view::npos) {
        out.append(text.substr(pos, open - pos));
        bars.clear();
        std::size_t at = NextSpintaxCharacter(text, open + 1);
        while (at < text.size() && text[at] == '|') {
            bars.push_back(at);
            at = NextSpintaxCharacter(text, at + 1);
        }
        if (at < text.size() && text[at] == '}') {
            const std::size_t options = bars.size() + 1;
            const std::size_t choice = ChooseOption(options, random);
            const std::size_t begin = choice == 0 ? open + 1 : bars[choice - 1] + 1;
            const std::size_t finish = choice + 1 == options ? at : bars[choice];
            out.append(text.substr(begin, finish - begin));
            pos = at + 1;
        } else {
            pos = open + paired.SpinFirstGroup(text.substr(open), random, out);
        }
        open = text.find('{', pos);
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace quorvane::kit
