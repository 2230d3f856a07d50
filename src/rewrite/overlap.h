#pragma once
// Taking matches in the loop's order when they overlap (README, "Taking the
// matches"): matches that overlap form a component; components never
// interact (invariant 5), so each is resolved on its own as soon as the scan
// has left it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvane::rewrite {

// A place where a term stands in the lower-cased text.
struct Match {
    std::uint64_t priority;  // PriorityOf(group, place): the loop's order (invariant 4)
    std::size_t start;       // the blank before the term
    std::size_t end;         // after the boundary character
};

// The resolvers: each sets taken[k] to 1 when matches[k] is taken and to 0
// when not. A match is taken exactly when no match that overlaps it and comes
// earlier in the loop's order (priority, then text order) is taken
// (invariant 6). `matches` are in text order and form one component.
//
// Any component: each match in the loop's order against the text already taken.
struct ResolveScratch {
    std::vector<std::size_t> order;
    std::vector<unsigned char> used;
};
void ResolveAny(std::span<const Match> matches, ResolveScratch* scratch,
                std::vector<unsigned char>* taken);

// A component of at most kSmallComponent matches: the same, without the sort
// and the byte map. Eight because components of more are rare in prose (a few
// overlapping phrases), and an insertion sort of eight costs less than a call
// to the general sort; the order fits in a small array on the stack.
inline constexpr std::size_t kSmallComponent = 8;
void ResolveSmall(std::span<const Match> matches, std::vector<unsigned char>* taken);

// A chain: matches of whole tokens, so that match k overlaps k - 1 and k + 1
// only, on one blank each.
void ResolveChain(std::span<const Match> matches, std::vector<unsigned char>* taken);

// One list holds the matches taken so far, in text order, and after them the
// matches of the component still open; most components are one match, which
// is then taken where it stands.
class Components {
public:
    // `chain`: the match is a whole token, so it can overlap only the matches
    // just before and just after it, on one blank.
    void Add(const Match& m, bool chain) {
        if (m.start >= end_) Close();
        list_.push_back(m);
        chain_ = chain_ && chain;
        end_ = std::max(end_, m.end);
    }

    // Resolves the open component.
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
    void Resolve();

    std::vector<Match> list_;
    std::size_t open_ = 0;  // where the open component begins in list_
    bool chain_ = true;     // every match of the open component is a whole token
    std::size_t end_ = 0;   // the end of the open component
    ResolveScratch scratch_;
    std::vector<unsigned char> taken_;
};

}  // namespace quorvane::rewrite
