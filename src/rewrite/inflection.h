#pragma once
// English inflection by the spelling rules, for suggestions: a selected word
// is traced back to a base word, and the base word's candidates are given the
// same ending. Irregular forms (began), and doubled consonants that follow
// the stress of a longer word (beginning), are not made here: the suggestion file holds
// lines of their own for the common ones, and a made form is offered only when
// the corpora know it.

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::rewrite {

enum class Inflection {
    kNone,
    kS,            // plural of a noun, or -s of a verb (dogs, walks)
    kPast,         // walked
    kIng,          // walking
    kComparative,  // bigger
    kSuperlative,  // biggest
};

// The form of the lower-case `base` with the ending `kind` (big, kComparative:
// "bigger"; stop, kPast: "stopped"; carry, kS: "carries").
std::string Inflect(std::string_view base, Inflection kind);

// The form of a phrase: a verb with a particle takes the ending on its first
// word (look up: "looked up"), any other phrase on its last (car park: "car
// parks").
std::string InflectPhrase(std::string_view phrase, Inflection kind);

struct BaseForm {
    std::string base;
    Inflection kind;
};

// Every (base, ending) whose Inflect gives back the lower-case `form`, longer
// endings first; empty for a word with no ending it could have. Most of them
// are no words (walke: walked); the caller keeps the bases it knows.
std::vector<BaseForm> BaseForms(std::string_view form);

// `text` written in the letter case of `model`: all capitals when the model is
// (two or more letters), a first capital when the model starts with one, else
// as it is.
std::string MatchCase(std::string_view model, std::string_view text);

}  // namespace quorvane::rewrite
