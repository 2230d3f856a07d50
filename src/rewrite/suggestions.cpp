#include "rewrite/suggestions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "kit/file_kit.h"
#include "kit/unicode.h"
#include "rewrite/inflection.h"
#include "rewrite/rule_base.h"

namespace quorvane::rewrite {
namespace {

// How much the words on each side may move a candidate: a fit of 3 (a pair
// 8 times more common than chance) is worth 0.09 of score. The corpora are
// small, so the neighbours reorder close candidates and never outweigh the
// word's own sense (very small: tiny, not young, though "very young" is common).
constexpr double kContextWeight = 0.03;
constexpr double kMinFit = -2.0;
constexpr double kMaxFit = 3.0;
// A candidate this common beside a neighbour and this far above chance makes
// a set phrase with it: a candidate never seen beside that neighbour cannot
// stand there ("a great deal", never "a large deal"). The selected word's own
// pairs do not count: "old man" says nothing against "elderly man".
constexpr std::uint32_t kSetPhraseUses = 20;
constexpr double kSetPhraseFit = 4.5;
// ... unless the neighbour is one of the commonest words (the, a, of), which
// stand beside nearly anything.
constexpr std::uint64_t kCommonShare = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

template <class Number>
bool ParseNumber(std::string_view text, Number* value) {
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && at == end;
}

// "candidate score": the text and its score, or false when not in that form.
bool SplitCandidate(std::string_view item, std::string_view* text, double* score) {
    item = Trim(item);
    const std::size_t blank = item.rfind(' ');
    if (blank == std::string_view::npos) return false;
    *text = Trim(item.substr(0, blank));
    return !text->empty() && ParseNumber(item.substr(blank + 1), score) && *score >= 0 &&
           *score <= 1;
}

// The words of a selection or a sentence, lower case, "’" read as "'", with
// where each stands: letters, digits, apostrophes and hyphens inside a word.
struct Token {
    std::string word;
    std::size_t begin;
    std::size_t end;
};

std::vector<Token> Tokens(std::string_view text) {
    std::vector<Token> tokens;
    Token current{{}, 0, 0};
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        const bool apostrophe = cp.value == U'\'' || cp.value == U'\u2019';
        const bool inner = in_word && (apostrophe || cp.value == U'-');
        if (kit::IsLetter(cp.value) || kit::IsDigit(cp.value) || inner) {
            if (!in_word) current = Token{{}, i, i};
            in_word = true;
            if (apostrophe) {
                current.word += '\'';
            } else {
                kit::AppendUtf8(current.word, kit::ToLower(cp.value));
            }
            current.end = i + cp.length;
        } else if (in_word) {
            tokens.push_back(current);
            in_word = false;
        }
        i += cp.length;
    }
    if (in_word) tokens.push_back(current);
    // a word ends with a letter or digit: "dogs'" is dogs
    for (Token& t : tokens) {
        while (!t.word.empty() && (t.word.back() == '\'' || t.word.back() == '-')) {
            t.word.pop_back();
            --t.end;
        }
    }
    return tokens;
}

bool OnlyBlanks(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlank);
}

// The words right before and after the first place where `words` stands in
// the context; empty on a side where punctuation or the text's edge is.
struct Neighbours {
    std::string left;
    std::string right;
};

Neighbours FindNeighbours(std::string_view context, const std::vector<std::string>& words) {
    const std::vector<Token> tokens = Tokens(context);
    const std::size_t n = words.size();
    for (std::size_t i = 0; n > 0 && i + n <= tokens.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < n && same; ++k) {
            same = tokens[i + k].word == words[k] &&
                   (k == 0 || OnlyBlanks(context.substr(tokens[i + k - 1].end,
                                                        tokens[i + k].begin - tokens[i + k - 1].end)));
        }
        if (!same) continue;
        Neighbours found;
        if (i > 0 && OnlyBlanks(context.substr(tokens[i - 1].end, tokens[i].begin - tokens[i - 1].end)))
            found.left = tokens[i - 1].word;
        const std::size_t last = i + n - 1;
        if (last + 1 < tokens.size() &&
            OnlyBlanks(context.substr(tokens[last].end, tokens[last + 1].begin - tokens[last].end)))
            found.right = tokens[last + 1].word;
        return found;
    }
    return {};
}

// Whether a word is written with "an" before it, from its spelling.
bool TakesAn(std::string_view word) {
    for (std::string_view silent : {"hour", "honest", "honor", "honour", "heir"}) {
        if (word.starts_with(silent)) return true;
    }
    for (std::string_view sounded : {"uni", "use", "usu", "uti", "ura", "ure", "uro", "eu", "one"}) {
        if (word.starts_with(sounded)) return false;
    }
    return !word.empty() && std::string_view("aeiou").find(word.front()) != std::string_view::npos;
}

std::string_view FirstWord(std::string_view phrase) { return phrase.substr(0, phrase.find(' ')); }
std::string_view LastWord(std::string_view phrase) {
    const std::size_t blank = phrase.rfind(' ');
    return blank == std::string_view::npos ? phrase : phrase.substr(blank + 1);
}

}  // namespace

bool SuggestionTable::Load(const std::filesystem::path& path, std::string* error) {
    std::string bytes;
    std::string reason;
    if (!kit::ReadFileBytes(path, &bytes, &reason)) {
        *this = SuggestionTable();
        *error = "cannot read suggestions '" + path.string() + "': " + reason;
        return false;
    }
    return Parse(std::move(bytes), path.string(), error);
}

bool SuggestionTable::Parse(std::string text, std::string_view name, std::string* error) {
    *this = SuggestionTable();
    text_ = std::make_unique<const std::string>(std::move(text));
    if (!ParseLines(name, error)) {
        *this = SuggestionTable();
        return false;
    }
    return true;
}

bool SuggestionTable::ParseLines(std::string_view name, std::string* error) {
    enum class Section { kNone, kSuggestions, kCounts, kBigrams } section = Section::kNone;
    const std::string_view all(*text_);
    // Room enough that the tables seldom grow: bigrams are most of the lines.
    const std::size_t line_count = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n'));
    bigrams_.reserve(line_count);
    counts_.reserve(line_count / 4);
    lines_.reserve(line_count / 16);
    std::size_t number = 0;
    auto fail = [&](const std::string& why) {
        *error = "suggestions '" + std::string(name) + "' line " + std::to_string(number) + ": " + why;
        return false;
    };
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = Trim(all.substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line == "[suggestions]") {
                section = Section::kSuggestions;
            } else if (line == "[counts]") {
                section = Section::kCounts;
            } else if (line == "[bigrams]") {
                section = Section::kBigrams;
            } else {
                return fail("unknown section " + std::string(line));
            }
            continue;
        }
        switch (section) {
            case Section::kNone:
                return fail("a line before [suggestions], [counts] or [bigrams]");
            case Section::kSuggestions: {
                const std::size_t colon = line.find(':');
                if (colon == std::string_view::npos || Trim(line.substr(0, colon)).empty())
                    return fail("expected 'word: candidate score, ...'");
                const std::string_view word = Trim(line.substr(0, colon));
                const std::string_view rest = Trim(line.substr(colon + 1));
                for (std::size_t from = 0; from <= rest.size();) {
                    std::size_t comma = rest.find(',', from);
                    if (comma == std::string_view::npos) comma = rest.size();
                    std::string_view text;
                    double score = 0;
                    if (!SplitCandidate(rest.substr(from, comma - from), &text, &score))
                        return fail("'" + std::string(Trim(rest.substr(from, comma - from))) +
                                    "' is not a candidate and a score from 0 to 1");
                    from = comma + 1;
                }
                if (!lines_.emplace(word, rest).second)
                    return fail("'" + std::string(word) + "' has a line already");
                break;
            }
            case Section::kCounts: {
                const std::size_t blank = line.rfind(' ');
                std::uint64_t count = 0;
                if (blank == std::string_view::npos || !ParseNumber(line.substr(blank + 1), &count))
                    return fail("expected 'word count'");
                const std::string_view word = Trim(line.substr(0, blank));
                if (word == "=tokens") {
                    tokens_ = count;
                } else {
                    counts_[word] = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
                }
                break;
            }
            case Section::kBigrams: {
                const std::size_t blank = line.rfind(' ');
                std::uint64_t count = 0;
                const std::string_view pair = blank == std::string_view::npos ? line : line.substr(0, blank);
                if (blank == std::string_view::npos || !ParseNumber(line.substr(blank + 1), &count) ||
                    std::count(pair.begin(), pair.end(), ' ') != 1)
                    return fail("expected 'first second count'");
                bigrams_[pair] = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
                break;
            }
        }
    }
    if (tokens_ == 0 && !bigrams_.empty()) {
        number = 0;
        *error = "suggestions '" + std::string(name) + "': bigrams without '=tokens N' in [counts]";
        return false;
    }
    return true;
}

void SuggestionTable::MarkRewritten(const RuleBase& rules) {
    rule_terms_.clear();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The terms as the engine reads them: a term with a capital letter
        // never matches the lower-cased text, so it marks nothing.
        for (std::string& term : SplitRuleIntoTerms(rules.line(i))) {
            if (!term.empty() && kit::LowerCase(term) == term) rule_terms_.insert(std::move(term));
        }
    }
}

bool SuggestionTable::Rewritten(std::string_view lower_text) const {
    return rule_terms_.count(std::string(lower_text)) != 0;
}

std::uint32_t SuggestionTable::Count(std::string_view word) const {
    const auto found = counts_.find(word);
    return found == counts_.end() ? 0 : found->second;
}

std::uint32_t SuggestionTable::Pair(std::string_view first, std::string_view second) const {
    if (first.empty() || second.empty()) return 0;
    std::string key;
    key.reserve(first.size() + 1 + second.size());
    key.append(first).append(" ").append(second);
    const auto found = bigrams_.find(key);
    return found == bigrams_.end() ? 0 : found->second;
}

// The line of `key`, or else of a base form of it with every candidate given
// the key's ending; a made form is kept only when the corpora know it.
std::vector<SuggestionTable::Candidate> SuggestionTable::Candidates(std::string_view key) const {
    auto parse = [](std::string_view rest, Inflection kind, const SuggestionTable& table) {
        std::vector<Candidate> out;
        for (std::size_t from = 0; from <= rest.size();) {
            std::size_t comma = rest.find(',', from);
            if (comma == std::string_view::npos) comma = rest.size();
            std::string_view text;
            double score = 0;
            if (SplitCandidate(rest.substr(from, comma - from), &text, &score)) {
                std::string form = InflectPhrase(text, kind);
                bool known = true;
                for (const Token& t : Tokens(form)) {
                    if (kind != Inflection::kNone && table.Count(t.word) == 0) known = false;
                }
                if (known) out.push_back({std::move(form), score});
            }
            from = comma + 1;
        }
        return out;
    };
    if (const auto found = lines_.find(key); found != lines_.end())
        return parse(found->second, Inflection::kNone, *this);
    if (key.find(' ') != std::string_view::npos) return {};
    for (const BaseForm& base : BaseForms(key)) {
        if (const auto found = lines_.find(base.base); found != lines_.end()) {
            std::vector<Candidate> out = parse(found->second, base.kind, *this);
            if (!out.empty()) return out;
        }
    }
    return {};
}

std::vector<Suggestion> SuggestionTable::Suggest(std::string_view word,
                                                 std::string_view context) const {
    const std::vector<Token> selected = Tokens(word);
    if (selected.empty() || selected.size() > 4) return {};
    std::vector<std::string> words;
    std::string key;
    for (const Token& t : selected) {
        words.push_back(t.word);
        key += (key.empty() ? "" : " ") + t.word;
    }
    std::vector<Candidate> candidates = Candidates(key);
    std::erase_if(candidates, [&](const Candidate& c) { return c.text == key; });

    const Neighbours near = context.empty() ? Neighbours{} : FindNeighbours(context, words);
    // How many times more common a pair is than chance would make it, as a
    // power of two, with half a use added to both sides.
    auto lift = [&](std::uint32_t pair, std::string_view a, std::string_view b) {
        const double expected =
            tokens_ == 0 ? 0.0 : static_cast<double>(Count(a)) * Count(b) / static_cast<double>(tokens_);
        return std::log2((pair + 0.5) / (expected + 0.5));
    };
    auto fit = [&](std::uint32_t pair, std::string_view a, std::string_view b) {
        return std::clamp(lift(pair, a, b), kMinFit, kMaxFit);
    };
    // A set phrase on a side: a candidate forms one with the neighbour.
    auto set_phrase = [&](bool left) {
        const std::string& n = left ? near.left : near.right;
        if (n.empty() || Count(n) * kCommonShare >= tokens_) return false;
        auto strong = [&](std::string_view text) {
            const std::string_view edge = left ? FirstWord(text) : LastWord(text);
            const std::uint32_t pair = left ? Pair(n, edge) : Pair(edge, n);
            return pair >= kSetPhraseUses &&
                   (left ? lift(pair, n, edge) : lift(pair, edge, n)) >= kSetPhraseFit;
        };
        return std::any_of(candidates.begin(), candidates.end(),
                           [&](const Candidate& c) { return strong(c.text); });
    };
    const bool left_set = set_phrase(true);
    const bool right_set = set_phrase(false);
    std::vector<Candidate> ranked;
    for (Candidate c : candidates) {
        const std::string_view first = FirstWord(c.text);
        const std::string_view last = LastWord(c.text);
        if ((near.left == "a" && TakesAn(first)) || (near.left == "an" && !TakesAn(first))) continue;
        // A phrase's edge word is often a particle that stands beside
        // anything ("ended up the"): its pairs may count against it, never for.
        const double most = first == last ? kMaxFit : 0.0;
        double moved = 0;
        if (!near.left.empty()) {
            const std::uint32_t pair = Pair(near.left, first);
            if (pair == 0 && left_set) continue;
            moved += std::min(fit(pair, near.left, first), most);
        }
        if (!near.right.empty()) {
            const std::uint32_t pair = Pair(last, near.right);
            if (pair == 0 && right_set) continue;
            moved += std::min(fit(pair, last, near.right), most);
        }
        c.score = std::clamp(c.score + kContextWeight * moved, 0.0, 1.0);
        ranked.push_back(std::move(c));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    if (ranked.size() > kMaxCandidates) ranked.resize(kMaxCandidates);

    const std::string_view as_selected =
        word.substr(selected.front().begin, selected.back().end - selected.front().begin);
    std::vector<Suggestion> out;
    for (const Candidate& c : ranked)
        out.push_back({MatchCase(as_selected, c.text), c.score, Rewritten(c.text)});
    return out;
}

}  // namespace quorvane::rewrite
