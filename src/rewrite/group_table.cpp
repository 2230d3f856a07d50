#include "rewrite/group_table.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "kit/huge_pages.h"
#include "kit/text_kit.h"
#include "kit/unicode.h"

namespace quorvane::rewrite {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

bool Structural(char c) { return c == '{' || c == '|' || c == '}'; }

}  // namespace

// RuleWithoutTerm makes three replace-alls, ignoring case: "{t|" -> "{", then
// "|t|" -> "|", then "|t}" -> "}". A term holds no "{", "|" or "}", so each
// occurrence lies in one piece of the line (the text between two "|") with
// the "|" around it: "{t|" at the end of a piece whose text after its last
// "{" is t, "|t|" as a whole piece, "|t}" at the start of a piece whose text
// before its first "}" is t. Each piece is looked at once here, and filed
// under the lower-cased text a term must have to match it.
RuleCutter::RuleCutter(std::string_view rule) : rule_(rule) {
    if (rule.size() >= kNone) throw std::length_error("rule base: a rule of more than 4 GB");
    const auto size = static_cast<std::uint32_t>(rule.size());

    // The two texts, a stretch between "{", "|" and "}" at a time: "%%" pairs
    // never reach across those characters, so each stretch is restored alone.
    restored_at_.assign(size + 1, 0);
    protected_at_.assign(size + 1, 0);
    restored_ = " ";
    std::uint32_t stretch = 0;
    auto add_stretch = [&](std::uint32_t to) {
        const std::string shielded = kit::Replace(rule.substr(stretch, to - stretch), " ", "%%", 0);
        protected_ += shielded;
        restored_ += kit::Replace(shielded, "%%", " ", 0);
    };
    auto mark = [&](std::uint32_t at) {
        restored_at_[at] = static_cast<std::uint32_t>(restored_.size());
        protected_at_[at] = static_cast<std::uint32_t>(protected_.size());
    };
    std::vector<std::uint32_t> bars;
    for (std::uint32_t i = 0; i < size; ++i) {
        if (!Structural(rule[i])) continue;
        if (rule[i] == '|') bars.push_back(i);
        add_stretch(i);
        mark(i);
        restored_ += rule[i];
        protected_ += rule[i];
        mark(i + 1);
        stretch = i + 1;
    }
    add_stretch(size);
    mark(size);

    pieces_ = bars.size() + 1;
    opened_.assign(pieces_, kNone);
    auto file = [&](std::uint32_t from, std::uint32_t to, Candidate candidate) {
        candidates_[kit::LowerCase(rule.substr(from, to - from))].push_back(candidate);
    };
    const auto last = static_cast<std::uint32_t>(pieces_ - 1);
    for (std::uint32_t k = 0; k <= last; ++k) {
        const std::uint32_t b = k == 0 ? 0 : bars[k - 1] + 1;
        const std::uint32_t e = k == last ? size : bars[k];
        const std::string_view piece = rule.substr(b, e - b);
        const std::size_t first_open = piece.find('{');
        const std::size_t first_close = piece.find('}');
        if (k < last) {
            const std::size_t open = piece.rfind('{');
            if (open != std::string_view::npos && piece.find('}', open) == std::string_view::npos) {
                const auto q = static_cast<std::uint32_t>(b + open);
                file(q + 1, e, {kOpen, k, {q + 1, e + 1}});
            }
        }
        if (k > 0 && k < last && first_open == std::string_view::npos &&
            first_close == std::string_view::npos) {
            file(b, e, {kMiddle, k, {b - 1, e}});
        }
        if (k > 0 && first_close != std::string_view::npos && first_open > first_close) {
            const auto q = static_cast<std::uint32_t>(b + first_close);
            file(b, q, {kClose, k, {b - 1, q}});
        }
    }
}

// The three passes, each over the pieces filed under the term:
// "{t|" cuts every one; "|t|" needs the "|" before its piece, which a "{t|"
// in the piece before consumed, or a "|t|" in the piece before (the search
// goes on after the text it replaced); "|t}" needs that "|" too, and a "|t|"
// before it leaves one "|" in place.
std::vector<Span> RuleCutter::CutsFor(std::string_view term) {
    std::vector<Span> cuts;
    const auto it = candidates_.find(std::string(term));
    if (it == candidates_.end()) return cuts;
    ++call_;
    for (const Candidate& c : it->second) {
        if (c.pattern != kOpen) continue;
        opened_[c.piece] = call_;
        cuts.push_back(c.cut);
    }
    std::uint32_t last_middle = kNone;
    for (const Candidate& c : it->second) {
        if (c.pattern != kMiddle || opened_[c.piece - 1] == call_) continue;
        if (last_middle != kNone && last_middle + 1 == c.piece) continue;
        last_middle = c.piece;
        cuts.push_back(c.cut);
    }
    for (const Candidate& c : it->second) {
        if (c.pattern != kClose || opened_[c.piece - 1] == call_) continue;
        cuts.push_back(c.cut);
    }
    std::sort(cuts.begin(), cuts.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    return cuts;
}

std::string RuleCutter::Without(std::string_view term) {
    std::string out;
    std::uint32_t from = 0;
    for (const Span& cut : CutsFor(term)) {
        out.append(rule_.substr(from, cut.begin - from));
        from = cut.end;
    }
    out.append(rule_.substr(from));
    return out;
}

void GroupTable::Reserve(std::size_t bytes) {
    try {
        data_.reserve(std::min<std::size_t>(bytes, kNoGroup) + kPadding);
    } catch (const std::bad_alloc&) {
        // Room is only asked for: the table grows as it must.
    }
}

namespace {

// A group's two lengths as the table holds them, each with its flag.
void AppendLengths(kit::HugeString* data, std::size_t restored, bool shared, std::size_t shielded,
                   bool within) {
    const std::uint16_t lengths[2] = {
        static_cast<std::uint16_t>(restored | (shared ? 0x8000u : 0)),
        static_cast<std::uint16_t>(shielded | (within ? 0x8000u : 0))};
    data->append(reinterpret_cast<const char*>(lengths), sizeof lengths);
}

}  // namespace

bool GroupTable::WritesOut(const RuleCutter& rule) {
    // A group is no longer than its rule's texts.
    return rule.piece_count() <= kWrittenOutTerms &&
           rule.restored().size() <= kMostWrittenOut &&
           rule.protected_text().size() <= kMostWrittenOut;
}

std::uint32_t GroupTable::Add(RuleCutter& rule, std::string_view term) {
    const std::vector<Span> cuts = rule.CutsFor(term);
    const std::size_t at = data_.size();
    auto check = [&](std::size_t record) {
        if (at + record + kPadding >= kNoGroup)
            throw std::length_error("rule base: its groups take more than 4 GB");
    };
    if (WritesOut(rule)) {
        std::string restored;
        std::string shielded;
        // The restored text begins with its blank, before the rule's first
        // byte; no cut begins at that byte.
        std::uint32_t from = 0;
        std::uint32_t restored_from = 0;
        for (const Span& cut : cuts) {
            restored.append(rule.restored(), restored_from,
                            rule.RestoredAt(cut.begin) - restored_from);
            shielded.append(rule.protected_text(), rule.ProtectedAt(from),
                            rule.ProtectedAt(cut.begin) - rule.ProtectedAt(from));
            from = cut.end;
            restored_from = rule.RestoredAt(from);
        }
        restored.append(rule.restored(), restored_from);
        shielded.append(rule.protected_text(), rule.ProtectedAt(from));
        const bool within = std::string_view(restored).substr(1) == shielded;
        check(4 + restored.size() + (within ? 0 : shielded.size()));
        AppendLengths(&data_, restored.size(), false, shielded.size(), within);
        data_ += restored;
        if (!within) data_ += shielded;
        return static_cast<std::uint32_t>(at);
    }

    if (rule.shared_rule_ == kNone) {
        rule.shared_rule_ = static_cast<std::uint32_t>(shared_.size());
        shared_.push_back({rule.restored(), rule.protected_text()});
    }
    const SharedHeader header{rule.shared_rule_, static_cast<std::uint32_t>(cuts.size())};
    std::vector<SharedCut> mapped;
    mapped.reserve(cuts.size());
    for (const Span& cut : cuts) {
        mapped.push_back({{rule.RestoredAt(cut.begin), rule.RestoredAt(cut.end)},
                          {rule.ProtectedAt(cut.begin), rule.ProtectedAt(cut.end)}});
    }
    check(4 + sizeof header + mapped.size() * sizeof(SharedCut));
    // A shared group is written from its cuts: its lengths are not read.
    AppendLengths(&data_, 0, true, 0, false);
    data_.append(reinterpret_cast<const char*>(&header), sizeof header);
    data_.append(reinterpret_cast<const char*>(mapped.data()), mapped.size() * sizeof(SharedCut));
    return static_cast<std::uint32_t>(at);
}

bool PlainRuleTerms(std::string_view rule, std::vector<std::string_view>* terms) {
    terms->clear();
    if (rule.size() < 2 || rule.front() != '{' || rule.back() != '}') return false;
    std::size_t from = 1;
    for (std::size_t i = 1; i < rule.size(); ++i) {
        const auto c = static_cast<unsigned char>(rule[i]);
        if (c == '|' || i + 1 == rule.size()) {
            if (i == from || terms->size() == GroupTable::kWrittenOutTerms) return false;
            terms->push_back(rule.substr(from, i - from));
            from = i + 1;
        } else if (c == '{' || c == '}' || c == '%' || c >= 0x80) {
            return false;
        }
    }
    // A rule of one term is its own group.
    if (terms->size() < 2) return false;
    auto same_ignoring_case = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
            // "|" and "\" differ only in that bit but are not one letter.
            if (a[i] != b[i] && ((a[i] | 0x20) < 'a' || (a[i] | 0x20) > 'z')) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < terms->size(); ++i) {
        for (std::size_t j = i + 1; j < terms->size(); ++j) {
            if (same_ignoring_case((*terms)[i], (*terms)[j])) return false;
        }
    }
    return true;
}

std::uint32_t GroupTable::AddPlain(std::span<const std::string_view> terms, std::size_t k) {
    const std::size_t at = data_.size();
    // "{", the other terms and a "|" between each two, "}".
    std::size_t group_length = 2 + (terms.size() - 2);
    std::size_t blanks = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i == k) continue;
        group_length += terms[i].size();
        blanks += static_cast<std::size_t>(std::count(terms[i].begin(), terms[i].end(), ' '));
    }
    // Without a blank, the protected text is the restored one after its
    // first blank.
    const std::size_t restored_length = 1 + group_length;
    const std::size_t protected_length = group_length + blanks;
    const std::size_t held = restored_length + (blanks == 0 ? 0 : protected_length);
    if (at + 4 + held + kPadding >= kNoGroup)
        throw std::length_error("rule base: its groups take more than 4 GB");
    AppendLengths(&data_, restored_length, false, protected_length, blanks == 0);
    data_.resize(at + 4 + held);
    char* to = data_.data() + at + 4;
    char* restored = to;
    *restored++ = ' ';
    *restored++ = '{';
    bool first = true;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i == k) continue;
        if (!first) *restored++ = '|';
        first = false;
        std::memcpy(restored, terms[i].data(), terms[i].size());
        restored += terms[i].size();
    }
    *restored++ = '}';
    if (blanks != 0) {
        // The protected text: the group with every blank written as "%%"
        // (a plain rule holds no "%" of its own).
        char* shielded = restored;
        for (const char* c = to + 1; c != to + 1 + group_length; ++c) {
            if (*c == ' ') {
                *shielded++ = '%';
                *shielded++ = '%';
            } else {
                *shielded++ = *c;
            }
        }
    }
    return static_cast<std::uint32_t>(at);
}

std::string GroupTable::RestoredText(std::uint32_t group) const {
    std::string out;
    ForEachRestoredPiece(Read(group), [&](std::string_view piece, std::size_t) { out += piece; });
    return out;
}

std::string GroupTable::ProtectedText(std::uint32_t group) const {
    std::string out;
    ForEachProtectedPiece(Read(group), [&](std::string_view piece, std::size_t) { out += piece; });
    return out;
}

}  // namespace quorvane::rewrite
