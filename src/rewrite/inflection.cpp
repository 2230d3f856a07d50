/*
 * Spells English word forms by rule and works back from a form to the words it could come from.
 * Inflect puts an ending on one word; InflectPhrase picks the word of a phrase that takes it and
 * hands that word to Inflect. BaseForms strips endings by a table and keeps a guess only when
 * Inflect turns it back into the same form, so a changed spelling rule changes both directions.
 * MatchCase stands apart and copies letter case.
 */
#include "rewrite/inflection.h"

#include <array>

#include "kit/unicode.h"

namespace quorvane::rewrite {
namespace {

// Lower-case ASCII only; y counts as a consonant and has its own tests below.
bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A consonant after y: carry, not play.
bool ConsonantY(std::string_view s) {
    return s.size() >= 2 && s.back() == 'y' && !IsVowel(s[s.size() - 2]);
}

// One vowel, then one consonant that doubles before an ending (stop, big,
// plan), as in a word of one syllable; open and visit keep theirs.
bool DoublesLast(std::string_view s) {
    // Guards the reads of the last three letters below; a word of two, such as up, is not doubled.
    if (s.size() < 3) return false;
    const char last = s.back();
    if (IsVowel(last) || last == 'w' || last == 'x' || last == 'y') return false;
    // The two letters before the last must be consonant, then vowel: walk fails because l is no
    // vowel, look because two vowels stand together.
    if (!IsVowel(s[s.size() - 2]) || IsVowel(s[s.size() - 3])) return false;
    int vowel_groups = 0;
    // Counts runs of vowels in place of syllables: stop has one, open has two (o, e), so only stop
    // doubles.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsVowel(s[i]) && (i == 0 || !IsVowel(s[i - 1]))) ++vowel_groups;
    }
    return vowel_groups == 1;
}

// Particles after which a verb phrase is inflected on its verb.
constexpr std::array<std::string_view, 16> kParticles = {
    "about", "across", "after", "along", "around", "at",  "away", "back",
    "down",  "for",    "in",    "into",  "off",    "on",  "out",  "up"};

bool IsParticle(std::string_view word) {
    for (std::string_view p : kParticles) {
        if (p == word) return true;
    }
    return false;
}

}  // namespace

std::string Inflect(std::string_view base, Inflection kind) {
    std::string s(base);
    if (s.empty()) return s;
    switch (kind) {
        case Inflection::kNone:
            return s;
        case Inflection::kS:
            if (EndsWith(s, "s") || EndsWith(s, "x") || EndsWith(s, "z") || EndsWith(s, "ch") ||
                EndsWith(s, "sh"))
                return s + "es";
            if (ConsonantY(s)) return s.substr(0, s.size() - 1) + "ies";
            return s + "s";
        case Inflection::kPast:
            if (EndsWith(s, "e")) return s + "d";
            if (ConsonantY(s)) return s.substr(0, s.size() - 1) + "ied";
            if (DoublesLast(s)) return s + s.back() + "ed";
            return s + "ed";
        case Inflection::kIng:
            // Must come before the rule that drops e: die would otherwise give diing.
            if (EndsWith(s, "ie")) return s.substr(0, s.size() - 2) + "ying";
            // A final e goes (make: making) but stays after e, y or o (see: seeing) and in a word
            // of two letters, so that be gives being.
            if (EndsWith(s, "e") && !EndsWith(s, "ee") && !EndsWith(s, "ye") &&
                !EndsWith(s, "oe") && s.size() > 2)
                return s.substr(0, s.size() - 1) + "ing";
            if (DoublesLast(s)) return s + s.back() + "ing";
            return s + "ing";
        case Inflection::kComparative:
        case Inflection::kSuperlative: {
            const std::string ending = kind == Inflection::kComparative ? "er" : "est";
            if (EndsWith(s, "e")) return s + ending.substr(1);
            if (ConsonantY(s)) return s.substr(0, s.size() - 1) + "i" + ending;
            if (DoublesLast(s)) return s + s.back() + ending;
            return s + ending;
        }
    }
    return s;
}

std::string InflectPhrase(std::string_view phrase, Inflection kind) {
    const std::size_t first_blank = phrase.find(' ');
    if (kind == Inflection::kNone || first_blank == std::string_view::npos)
        return Inflect(phrase, kind);
    const std::string_view rest = phrase.substr(first_blank + 1);
    const std::string_view second = rest.substr(0, rest.find(' '));
    // The past and -ing endings mark a verb, so the first word takes them whatever follows. An -s
    // may also be a plural, and there the second word decides: "give up" gives "gives up", "car
    // park" gives "car parks". Comparatives go to the last word.
    const bool verb = kind == Inflection::kPast || kind == Inflection::kIng ||
                      (kind == Inflection::kS && IsParticle(second));
    if (verb) return Inflect(phrase.substr(0, first_blank), kind) + std::string(phrase.substr(first_blank));
    const std::size_t last_blank = phrase.rfind(' ');
    return std::string(phrase.substr(0, last_blank + 1)) +
           Inflect(phrase.substr(last_blank + 1), kind);
}

std::vector<BaseForm> BaseForms(std::string_view form) {
    struct Ending {
        std::string_view suffix;
        std::string_view restore;
        Inflection kind;
    };
    // Longer endings first, so that "carries" is tried as carry before carrie.
    static constexpr Ending kEndings[] = {
        {"iest", "y", Inflection::kSuperlative}, {"ying", "ie", Inflection::kIng},
        {"ies", "y", Inflection::kS},            {"ied", "y", Inflection::kPast},
        {"ier", "y", Inflection::kComparative},  {"est", "", Inflection::kSuperlative},
        {"est", "e", Inflection::kSuperlative},  {"ing", "", Inflection::kIng},
        {"ing", "e", Inflection::kIng},          {"es", "", Inflection::kS},
        {"ed", "", Inflection::kPast},           {"ed", "e", Inflection::kPast},
        {"er", "", Inflection::kComparative},    {"er", "e", Inflection::kComparative},
        {"s", "", Inflection::kS},
    };
    std::vector<BaseForm> found;
    auto add = [&](std::string base, Inflection kind) {
        // The round trip filters the guesses: for making, mak is dropped because Inflect doubles
        // its k (makking), while make passes. A base of one letter is refused, so "is" gives
        // nothing.
        if (base.size() < 2 || Inflect(base, kind) != form) return;
        for (const BaseForm& f : found) {
            if (f.base == base && f.kind == kind) return;
        }
        found.push_back({std::move(base), kind});
    };
    for (const Ending& e : kEndings) {
        if (!EndsWith(form, e.suffix) || form.size() <= e.suffix.size()) continue;
        const std::string stem(form.substr(0, form.size() - e.suffix.size()));
        add(stem + std::string(e.restore), e.kind);
        // stopped, bigger: the doubled consonant goes
        if (e.restore.empty() && stem.size() >= 3 && stem.back() == stem[stem.size() - 2])
            add(stem.substr(0, stem.size() - 1), e.kind);
    }
    return found;
}

std::string MatchCase(std::string_view model, std::string_view text) {
    int letters = 0;
    // Starts true, so a model without letters would pass as all capitals; the letter count tested
    // below prevents that.
    bool all_capitals = true;
    bool first_capital = false;
    for (std::size_t i = 0; i < model.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(model, i);
        if (kit::IsLetter(cp.value)) {
            if (letters == 0) first_capital = kit::IsCapital(cp.value);
            if (!kit::IsCapital(cp.value)) all_capitals = false;
            ++letters;
        }
        i += cp.length;
    }
    std::string out;
    out.reserve(text.size());
    bool first = true;
    for (std::size_t i = 0; i < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        char32_t c = cp.value;
        // Two letters are needed: a model of "I" tells only that the first letter is a capital, so
        // me becomes Me, not ME.
        if (letters >= 2 && all_capitals) {
            c = kit::ToUpper(c);
        } else if (first && first_capital && kit::IsLetter(c)) {
            c = kit::ToTitle(c);
        }
        // Cleared at the first letter, not the first character, so a quote or digit in front does
        // not use up the capital.
        if (kit::IsLetter(cp.value)) first = false;
        kit::AppendUtf8(out, c);
        i += cp.length;
    }
    return out;
}

}  // namespace quorvane::rewrite
