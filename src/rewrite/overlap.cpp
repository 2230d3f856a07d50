#include "rewrite/overlap.h"

#include <numeric>

namespace quorvane::rewrite {
namespace {

// Earlier in the loop's order: by priority, then from left to right.
bool Earlier(const Match& x, const Match& y) {
    return x.priority != y.priority ? x.priority < y.priority : x.start < y.start;
}

}  // namespace

void ResolveAny(std::span<const Match> matches, ResolveScratch* scratch,
                std::vector<unsigned char>* taken) {
    const std::size_t count = matches.size();
    taken->assign(count, 0);
    if (count == 0) return;
    std::vector<std::size_t>& order = scratch->order;
    order.resize(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return Earlier(matches[a], matches[b]); });
    std::size_t end = 0;
    for (const Match& m : matches) end = std::max(end, m.end);
    const std::size_t base = matches.front().start;
    scratch->used.assign(end - base, 0);
    for (const std::size_t k : order) {
        const auto begin =
            scratch->used.begin() + static_cast<std::ptrdiff_t>(matches[k].start - base);
        const auto stop =
            scratch->used.begin() + static_cast<std::ptrdiff_t>(matches[k].end - base);
        if (std::find(begin, stop, 1) != stop) continue;
        std::fill(begin, stop, 1);
        (*taken)[k] = 1;
    }
}

namespace {

// The resolvers write into `t`, room for one flag per match; Resolve calls
// them directly, the public wrappers size the vector first.
inline void SmallInto(std::span<const Match> matches, unsigned char* t) {
    const std::size_t count = matches.size();
    std::size_t order[kSmallComponent];
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t at = k;
        for (; at > 0 && !Earlier(matches[order[at - 1]], matches[k]); --at)
            order[at] = order[at - 1];
        order[at] = k;
    }
    std::fill(t, t + count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const Match& m = matches[order[i]];
        bool free = true;
        for (std::size_t j = 0; j < i; ++j) {
            const Match& before = matches[order[j]];
            if (t[order[j]] && before.start < m.end && m.start < before.end) free = false;
        }
        t[order[i]] = free ? 1 : 0;
    }
}

// The chain is cut into runs whose priority falls from left to right; the
// last of a run is taken unless it is the run's only match and its left
// neighbour (earlier in the order) is taken; going left from there, every
// other match is taken.
inline void ChainInto(std::span<const Match> matches, unsigned char* t) {
    const std::size_t count = matches.size();
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first;
        while (last + 1 < count && matches[last + 1].priority < matches[last].priority) ++last;
        const bool left_taken = first > 0 && t[first - 1];
        t[last] = last != first || !left_taken;
        for (std::size_t k = last; k > first + 1; --k) t[k - 1] = !t[k];
        if (last != first) t[first] = !t[first + 1] && !left_taken;
        first = last + 1;
    }
}

}  // namespace

void ResolveSmall(std::span<const Match> matches, std::vector<unsigned char>* taken) {
    taken->resize(matches.size());
    SmallInto(matches, taken->data());
}

void ResolveChain(std::span<const Match> matches, std::vector<unsigned char>* taken) {
    taken->resize(matches.size());
    ChainInto(matches, taken->data());
}

[[gnu::noinline]] void Components::Resolve() {
    const std::span<const Match> matches(list_.data() + open_, list_.size() - open_);
    if (chain_) {
        if (taken_.size() < matches.size()) taken_.resize(matches.size());
        ChainInto(matches, taken_.data());
    } else if (matches.size() <= kSmallComponent) {
        if (taken_.size() < matches.size()) taken_.resize(matches.size());
        SmallInto(matches, taken_.data());
    } else {
        ResolveAny(matches, &scratch_, &taken_);
    }
    std::size_t kept = open_;
    for (std::size_t k = 0; k < matches.size(); ++k) {
        if (taken_[k]) list_[kept++] = matches[k];
    }
    list_.resize(kept);
}

}  // namespace quorvane::rewrite
