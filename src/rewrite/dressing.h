#pragma once
// How the group written in place of a match is dressed to fit the text it
// stands in: capitals where the matched text has them, and the matched text
// itself offered first when a group should vary between sites.

#include <string>
#include <string_view>

namespace quorvane::rewrite {

// The user's choices for every rewrite. Whatever they are, a match that
// begins a sentence with a capital (after ". ", "! ", "? " or ": ", or one of
// those with a closing quote) gets options that begin with a capital.
struct RewriteOptions {
    // A match that begins with a capital anywhere gets options that begin
    // with one; a match written all in capitals gets options all in capitals.
    bool keep_capitals = false;
    // The group of a match offers the text as it stood first, so that a rule
    // of two terms varies between sites too.
    bool keep_original = false;
};

enum class Capitals {
    kAsRule,  // the options as the rule spells them
    kFirst,   // the first letter of every option a capital
    kAll,     // every option all in capitals
};

struct Dress {
    Capitals capitals = Capitals::kAsRule;
    bool original_first = false;

    bool plain() const { return capitals == Capitals::kAsRule && !original_first; }
};

// The dress of a match: `before_blank` is the text before the blank that
// precedes the match, `matched` the matched text as it stands in the text.
Dress DressFor(std::string_view before_blank, std::string_view matched,
               const RewriteOptions& options);

// `group` ("{" options "}", as RuleWithoutTerm makes it, its blanks possibly
// written as "%%") dressed for `matched`, written the same way as the group.
// With original_first, `matched` comes first and an option that equals it,
// ignoring case, is dropped (a one-term rule that guards a phrase stays one
// option). Capitals apply to every option, the matched text included: the
// first letter of an option (after anything that is neither letter nor
// digit) gets its title-case form, or every character its upper-case form.
std::string DressGroup(std::string_view group, std::string_view matched, Dress dress);

}  // namespace quorvane::rewrite
