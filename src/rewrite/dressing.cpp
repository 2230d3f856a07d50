#include "rewrite/dressing.h"

#include <vector>

#include "kit/unicode.h"

namespace quorvane::rewrite {

namespace {

// A colon counts: a capital after it begins a sentence of its own ("asked:
// What's the use?"), and lower-casing it is always wrong.
bool EndsSentence(char c) { return c == '.' || c == '!' || c == '?' || c == ':'; }

bool StartsWithCapital(std::string_view text) {
    return !text.empty() && kit::IsCapital(kit::DecodeUtf8At(text, 0).value);
}

// At least two letters, and none of them lower case: "USA", "I'M", not "I".
bool AllCapitals(std::string_view text) {
    std::size_t letters = 0;
    for (std::size_t i = 0; i < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        i += cp.length;
        if (kit::IsLowerCaseLetter(cp.value)) return false;
        if (kit::IsLetter(cp.value)) ++letters;
    }
    return letters >= 2;
}

// The options of a group "{a|b|c}"; false when the group is not of that
// plain form (a rule line with braces inside), which is then dressed whole.
bool SplitOptions(std::string_view group, std::vector<std::string_view>* options) {
    if (group.size() < 2 || group.front() != '{' || group.back() != '}') return false;
    const std::string_view inner = group.substr(1, group.size() - 2);
    if (inner.find_first_of("{}") != std::string_view::npos) return false;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = inner.find('|', from);
        options->push_back(inner.substr(from, bar - from));
        if (bar == std::string_view::npos) return true;
        from = bar + 1;
    }
}

// Writes `text` with the capitals of `capitals`: with kFirst, every first
// letter after "{" or "|" (past what is neither letter nor digit); with
// kAll, every character.
void AppendCapitalised(std::string& out, std::string_view text, Capitals capitals) {
    bool at_option_start = true;
    for (std::size_t i = 0; i < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, i);
        i += cp.length;
        char32_t c = cp.value;
        if (capitals == Capitals::kAll) {
            c = kit::ToUpper(c);
        } else if (capitals == Capitals::kFirst && at_option_start) {
            if (kit::IsLetter(c)) {
                c = kit::ToTitle(c);
                at_option_start = false;
            } else if (kit::IsDigit(c)) {
                at_option_start = false;
            }
        }
        if (c == '{' || c == '|') at_option_start = true;
        kit::AppendUtf8(out, c);
    }
}

// The closing quotes that may stand between a sentence's end and the next
// sentence: '"', "'", U+201D and U+2019.
bool EndsWithClosingQuote(std::string_view text, std::size_t* quote_length) {
    if (!text.empty() && (text.back() == '"' || text.back() == '\'')) {
        *quote_length = 1;
        return true;
    }
    // U+201D and U+2019 in UTF-8.
    if (text.ends_with("\xE2\x80\x9D") || text.ends_with("\xE2\x80\x99")) {
        *quote_length = 3;
        return true;
    }
    return false;
}

// Whether the blank at the end of `before_blank` follows the end of a
// sentence: ".", "!", "?" or ":", or one of those and a closing quote.
bool BeginsSentence(std::string_view before_blank) {
    if (before_blank.empty()) return false;
    if (EndsSentence(before_blank.back())) return true;
    std::size_t quote = 0;
    return EndsWithClosingQuote(before_blank, &quote) && before_blank.size() > quote &&
           EndsSentence(before_blank[before_blank.size() - quote - 1]);
}

}  // namespace

Dress DressFor(std::string_view before_blank, std::string_view matched,
               const RewriteOptions& options) {
    Dress dress;
    dress.original_first = options.keep_original;
    if (!StartsWithCapital(matched)) return dress;
    if (options.keep_capitals) {
        dress.capitals = AllCapitals(matched) ? Capitals::kAll : Capitals::kFirst;
    } else if (BeginsSentence(before_blank)) {
        dress.capitals = Capitals::kFirst;
    }
    return dress;
}

std::string DressGroup(std::string_view group, std::string_view matched, Dress dress) {
    std::string options_text;
    std::vector<std::string_view> options;
    if (dress.original_first && SplitOptions(group, &options)) {
        const std::string key = kit::LowerCase(matched);
        options_text.append("{").append(matched);
        for (const std::string_view option : options) {
            if (kit::LowerCase(option) == key) continue;
            options_text.append("|").append(option);
        }
        options_text.append("}");
    } else if (dress.original_first) {
        // A group with braces inside: the matched text goes in front of it all.
        options_text.append("{").append(matched).append("|");
        options_text.append(group.starts_with('{') ? group.substr(1) : group);
    } else {
        options_text.assign(group);
    }
    std::string out;
    out.reserve(options_text.size() + 8);
    AppendCapitalised(out, options_text, dress.capitals);
    return out;
}

}  // namespace quorvane::rewrite
