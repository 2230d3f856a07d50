#include "support/literal_rewriter.h"

#include "kit/text_kit.h"
#include "kit/unicode.h"

namespace quorvane::testing {
namespace {

std::string Protect(std::string_view text) { return kit::Replace(text, " ", "%%", 1); }

// Whether the occurrence whose blank stands at `blank` of the buffer begins a
// sentence: ". ", "! ", "? ", ": ", or one of those with a closing quote
// before the blank.
bool AtSentenceStart(std::string_view buffer, std::size_t blank) {
    std::string_view before = buffer.substr(0, blank);
    for (const std::string_view quote : {"\"", "'", "\xE2\x80\x9D", "\xE2\x80\x99"}) {
        if (before.ends_with(quote)) {
            before.remove_suffix(quote.size());
            break;
        }
    }
    return !before.empty() && (before.back() == '.' || before.back() == '!' ||
                               before.back() == '?' || before.back() == ':');
}

// How the group of the occurrence `matched` (its blank at `blank`) is dressed.
rewrite::Dress DressOf(std::string_view buffer, std::size_t blank, std::string_view matched,
                       const rewrite::RewriteOptions& options) {
    rewrite::Dress dress;
    dress.original_first = options.keep_original;
    const char32_t first = kit::DecodeUtf8At(matched, 0).value;
    if (!kit::IsCapital(first)) return dress;
    if (options.keep_capitals) {
        int letters = 0;
        bool lower = false;
        for (std::size_t i = 0; i < matched.size();) {
            const kit::CodePoint cp = kit::DecodeUtf8At(matched, i);
            i += cp.length;
            letters += kit::IsLetter(cp.value) ? 1 : 0;
            lower = lower || kit::IsLowerCaseLetter(cp.value);
        }
        dress.capitals = letters >= 2 && !lower ? rewrite::Capitals::kAll : rewrite::Capitals::kFirst;
    } else if (AtSentenceStart(buffer, blank)) {
        dress.capitals = rewrite::Capitals::kFirst;
    }
    return dress;
}

// TextKit.Replace whose replacement " " + group + c has every blank written
// as "%%", adding one to `count` per replacement; each occurrence's group is
// dressed for the text it replaces.
std::string ReplaceAllCounting(std::string_view text, std::string_view pattern,
                               std::string_view group, char c,
                               const rewrite::RewriteOptions& options, std::uint64_t* count) {
    const std::string plain = Protect(" " + std::string(group) + c);
    std::string out;
    std::size_t rest = 0;
    for (;;) {
        const kit::Occurrence hit = kit::Find(text, pattern, kit::CompareMode::kIgnoreCase, rest);
        if (hit.begin == std::string_view::npos) break;
        out.append(text.substr(rest, hit.begin - rest));
        const std::string_view matched = text.substr(hit.begin + 1, hit.end - hit.begin - 2);
        const rewrite::Dress dress = DressOf(text, hit.begin, matched, options);
        if (dress.plain()) {
            out.append(plain);
        } else {
            // Dressed as the protected text: the group's blanks are "%%" already.
            out.append("%%")
                .append(rewrite::DressGroup(Protect(group), Protect(matched), dress))
                .append(Protect(std::string(1, c)));
        }
        rest = hit.end;
        ++*count;
    }
    out.append(text.substr(rest));
    return out;
}

}  // namespace

rewrite::RewriteResult LiteralRewrite(const rewrite::RuleBase& rules, std::string_view spun_text,
                                      const rewrite::RewriteOptions& options) {
    rewrite::RewriteResult result;
    std::uint64_t replacementCount = 0;
    std::string buffer(spun_text);
    result.words = rewrite::count_words(buffer);
    // Every line, and after a line with a "'" the same line with U+2019.
    std::vector<std::string> lstReglas;
    for (const std::string& rule : rules.lstReglas()) {
        lstReglas.push_back(rule);
        if (rule.find('\'') != std::string::npos)
            lstReglas.push_back(kit::Replace(rule, "'", rewrite::kTypographicApostrophe, 0));
    }
    const std::size_t rule_count = lstReglas.size();
    for (std::size_t i = 0; i < rule_count; ++i) {
        const std::string& rule = lstReglas[i];
        const std::vector<std::string> lstItems = rewrite::SplitRuleIntoTerms(rule);
        for (std::size_t j = 0; j < lstItems.size(); ++j) {
            const std::string& t = lstItems[j];
            for (const char c : {' ', ',', '.', ':'}) {
                const std::string pattern = " " + t + c;
                if (kit::LowerCase(buffer).find(pattern) == std::string::npos) continue;
                const std::string g = rewrite::RuleWithoutTerm(rule, t);
                buffer = ReplaceAllCounting(buffer, pattern, g, c, options, &replacementCount);
            }
        }
    }
    result.spintax = kit::Replace(buffer, "%%", " ", 1);
    result.replacements = replacementCount;
    // A text that writes its apostrophes only as U+2019 gets no "'" from a group.
    if (replacementCount > 0 && spun_text.find('\'') == std::string_view::npos &&
        spun_text.find(rewrite::kTypographicApostrophe) != std::string_view::npos) {
        result.spintax = kit::Replace(result.spintax, "'", rewrite::kTypographicApostrophe, 0);
    }
    return result;
}

}  // namespace quorvane::testing
