#pragma once
// The group table: for every term that can take a match, the group written in
// its place (README, "The group table"). A term is known by where its group
// stands here, which orders the terms as the loop does (invariant 4).
//
// The group of a term is its rule's line with the term cut out. A rule of a
// few terms gets each term's group written out, so that the output copies it
// in one piece; a rule of many terms is held once and a term's cuts are made
// as the group is written, so that the table grows with the rule's length,
// not with its length times its number of terms (invariant 7).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/huge_pages.h"

namespace quorvane::rewrite {

// A stretch of a text, [begin, end).
struct Span {
    std::uint32_t begin;
    std::uint32_t end;
};

// One braced rule line, read once so that the group of any of its terms is
// found in time linear in what that group cuts out.
class RuleCutter {
public:
    // `rule` must be braced (first character "{", last "}").
    explicit RuleCutter(std::string_view rule);

    std::size_t piece_count() const { return pieces_; }

    // The bytes of the rule that RuleWithoutTerm(rule, term) removes, from
    // left to right; `term` is in lower case.
    std::vector<Span> CutsFor(std::string_view term);

    // The group as the loop's last pass leaves it: a blank, then the rule with
    // every blank written as "%%" and every "%%" turned back into a blank.
    const std::string& restored() const { return restored_; }
    // The rule with every blank written as "%%".
    const std::string& protected_text() const { return protected_; }
    // Where a byte of the rule that touches a "{", "|" or "}" stands in the
    // two texts above; the cuts begin and end only at such bytes.
    std::uint32_t RestoredAt(std::uint32_t at) const { return restored_at_[at]; }
    std::uint32_t ProtectedAt(std::uint32_t at) const { return protected_at_[at]; }

    // RuleWithoutTerm(rule, term) from the cuts, for the tests.
    std::string Without(std::string_view term);

private:
    // Where a term would match one of the three patterns of RuleWithoutTerm
    // in piece `piece`: "{t|" (kOpen), "|t|" (kMiddle) or "|t}" (kClose).
    enum Pattern : std::uint8_t { kOpen, kMiddle, kClose };
    struct Candidate {
        Pattern pattern;
        std::uint32_t piece;
        Span cut;  // what the replacement removes
    };

    std::string_view rule_;
    std::size_t pieces_ = 0;
    // By the lower-cased text a term must have, in piece order.
    std::unordered_map<std::string, std::vector<Candidate>> candidates_;
    // Per piece, the last call to CutsFor that cut it with kOpen.
    std::vector<std::uint32_t> opened_;
    std::uint32_t call_ = 0;
    std::string restored_;
    std::string protected_;
    std::vector<std::uint32_t> restored_at_;
    std::vector<std::uint32_t> protected_at_;
    // The rule's number among the group table's shared rules, once it has one.
    friend class GroupTable;
    std::uint32_t shared_rule_ = 0xFFFFFFFFu;
};

// The terms of a plain rule line, the kind nearly every rule file is made
// of: "{" terms "}" of two to GroupTable::kWrittenOutTerms ASCII terms, none
// empty and no two the same ignoring case, with no other brace and no "%".
// RuleWithoutTerm then cuts exactly the term and one "|" beside it. False
// (and `terms` unspecified) for any other line.
bool PlainRuleTerms(std::string_view rule, std::vector<std::string_view>* terms);

// A term's group texts as the table holds them. The table holds each
// group's two lengths in 16 bits each, their top bits the flags below (15
// bits of length: a longer group is held as a shared one).
struct GroupTexts {
    static constexpr std::uint32_t kShared = 0x80000000u;
    // On the protected length: the protected text is the restored one without
    // its first blank (a group with no blank and no "%"), so it is not held twice.
    static constexpr std::uint32_t kWithinRestored = 0x80000000u;

    const char* at;                 // after the two lengths
    std::uint32_t restored_length;  // with kShared set: the group is cut as it is written
    std::uint32_t protected_length;

    bool shared() const { return (restored_length & kShared) != 0; }
    // A group written out: its restored text, then its protected text unless
    // that lies within the restored one.
    std::string_view Restored() const { return {at, restored_length}; }
    std::string_view Protected() const {
        if ((protected_length & kWithinRestored) != 0)
            return {at + 1, protected_length & ~kWithinRestored};
        return {at + restored_length, protected_length};
    }
};

class GroupTable {
public:
    // Rules of at most this many terms get every group written out: their
    // groups cost at most this many times the rule's bytes. Every line of the
    // shipped rule base has fewer.
    static constexpr std::size_t kWrittenOutTerms = 16;
    // Padding at the end, so that the output may read any written-out group
    // as a fixed block of this many bytes.
    static constexpr std::size_t kPadding = 64;
    // Where no group stands.
    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;

    // The longest group text written out; each length is held in 15 bits.
    static constexpr std::size_t kMostWrittenOut = 0x7FFF;
    // Whether the groups of `rule` are written out: at most kWrittenOutTerms
    // terms, and texts short enough.
    static bool WritesOut(const RuleCutter& rule);
    // Whether AddPlain may take the plain rule `rule`: its groups, even with
    // every blank doubled, are short enough to be written out.
    static bool TakesPlain(std::string_view rule) { return 2 * rule.size() < kMostWrittenOut; }

    // Adds the group of `term` (lower case) of the rule in `rule`; returns
    // where it stands. Throws std::length_error when the table would pass 4 GB.
    std::uint32_t Add(RuleCutter& rule, std::string_view term);
    // The same for a plain rule (PlainRuleTerms) that TakesPlain: the group of
    // its term `k` is the other terms between braces, with no cutting to work
    // out.
    std::uint32_t AddPlain(std::span<const std::string_view> terms, std::size_t k);
    // Room for about `bytes` bytes of groups, asked for before the first Add.
    void Reserve(std::size_t bytes);
    // Adds the padding; nothing may be added after.
    void Finish() { data_.append(kPadding, '\0'); }

    GroupTexts Read(std::size_t group) const { return ReadAt(data_.data(), group); }
    // The same from the table's bytes, for a loop that holds them in a local.
    static GroupTexts ReadAt(const char* data, std::size_t group) {
        const char* at = data + group;
        std::uint16_t lengths[2];
        __builtin_memcpy(lengths, at, sizeof lengths);
        // Each flag moves from the top of 16 bits to the top of 32.
        auto widen = [](std::uint32_t held) { return (held & 0x7FFFu) | ((held & 0x8000u) << 16); };
        return {at + sizeof lengths, widen(lengths[0]), widen(lengths[1])};
    }
    const char* data() const { return data_.data(); }
    const char* end() const { return data_.data() + data_.size(); }
    std::size_t size() const { return data_.size(); }

    // The pieces of a group, each with how many bytes from its start may be
    // read, in the order they are written: f(std::string_view, std::size_t).
    template <class F>
    void ForEachRestoredPiece(const GroupTexts& group, F&& f) const;
    template <class F>
    void ForEachProtectedPiece(const GroupTexts& group, F&& f) const;

    // The whole group texts, for the tests.
    std::string RestoredText(std::uint32_t group) const;
    std::string ProtectedText(std::uint32_t group) const;

private:
    // A rule held once: its restored and protected texts.
    struct SharedRule {
        std::string restored;
        std::string protected_text;
    };
    // After the lengths of a shared group: the rule's number, the number of
    // cuts, then per cut its span in the restored and in the protected text.
    struct SharedHeader {
        std::uint32_t rule;
        std::uint32_t cuts;
    };
    struct SharedCut {
        Span restored;
        Span protected_text;
    };

    template <class F>
    void ForEachPiece(const GroupTexts& group, bool restored, F&& f) const;

    kit::HugeString data_;
    std::vector<SharedRule> shared_;
};

template <class F>
void GroupTable::ForEachPiece(const GroupTexts& group, bool restored, F&& f) const {
    if (!group.shared()) {
        const std::string_view text = restored ? group.Restored() : group.Protected();
        f(text, static_cast<std::size_t>(end() - text.data()));
        return;
    }
    SharedHeader header;
    __builtin_memcpy(&header, group.at, sizeof header);
    const std::string& whole =
        restored ? shared_[header.rule].restored : shared_[header.rule].protected_text;
    std::uint32_t from = 0;
    for (std::uint32_t c = 0; c < header.cuts; ++c) {
        SharedCut cut;
        __builtin_memcpy(&cut, group.at + sizeof header + c * sizeof cut, sizeof cut);
        const Span span = restored ? cut.restored : cut.protected_text;
        f(std::string_view(whole).substr(from, span.begin - from), whole.size() - from);
        from = span.end;
    }
    f(std::string_view(whole).substr(from), whole.size() - from);
}

template <class F>
void GroupTable::ForEachRestoredPiece(const GroupTexts& group, F&& f) const {
    ForEachPiece(group, true, f);
}

template <class F>
void GroupTable::ForEachProtectedPiece(const GroupTexts& group, F&& f) const {
    ForEachPiece(group, false, f);
}

}  // namespace quorvane::rewrite
