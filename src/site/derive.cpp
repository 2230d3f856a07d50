/*
 * Turns an article's path and text into a title, a page file name, a summary and a link, by string
 * work alone. Titles and file names both start from FileStem and then part: a title turns "-" and
 * "_" into spaces and changes letter case, while a file name turns "_" and spaces into "-" and
 * keeps its case. Escaping is a separate last step, so the file name itself stays raw.
 */
#include "site/derive.h"

#include "kit/file_kit.h"
#include "kit/text_kit.h"
#include "kit/unicode.h"

namespace quorvane::site {

std::string TitleCase(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t capitalise_at = 0;
    std::size_t i = 0;  // position of the character, from 1
    for (std::size_t at = 0; at < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, at);
        at += cp.length;
        ++i;
        // In "to cook" the space is character 3, so the mark becomes 4 and the "c" is upper-cased.
        // A second space just moves the mark one further.
        if (cp.value == U' ') capitalise_at = i + 1;
        kit::AppendUtf8(result, (i == 1 || i == capitalise_at) ? kit::ToUpper(cp.value)
                                                               : kit::ToLower(cp.value));
    }
    return result;
}

std::string FileStem(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searched after the folders are cut off, so the dot in "/x.y/z.txt" does no harm. "a.b.txt"
    // gives "a" and ".txt" gives "".
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string ArticleTitleFromPath(std::string_view path) {
    // Both replacements must come before TitleCase, which starts words at spaces only:
    // "step-by-step" would otherwise become "Step-by-step".
    std::string title = kit::Replace(FileStem(path), "-", " ", 0);
    title = kit::Replace(title, "_", " ", 0);
    return TitleCase(title);
}

std::string PageTitleFromPath(std::string_view path) {
    return MarkupEscaped(ArticleTitleFromPath(path));
}

std::string MarkupEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '&': escaped += "&amp;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped.push_back(c);
        }
    }
    return escaped;
}

std::string PageFileNameFromPath(std::string_view path) {
    std::string name = kit::Replace(FileStem(path), "_", "-", 0);
    name = kit::Replace(name, " ", "-", 0);
    return name + ".html";
}

std::string_view ArticleSummaryFromText(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return "";
    return text.substr(0, dot + 1);
}

std::string HrefFromPageFileName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string href = "./";
    href.reserve(name.size() + 2);
    for (const char ch : name) {
        // Unsigned, so that bytes from 0x80 up compare as large values and index kHex within its
        // range: 0xC3 gives 12 and 3, written "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (c == '&') {
            href += "&amp;";
        } else if (c <= 0x20 || c >= 0x7F || c == '%' || c == '#' || c == '?' || c == '"' ||
                   c == '<' || c == '>' || c == '\\') {
            href.push_back('%');
            href.push_back(kHex[c >> 4]);
            href.push_back(kHex[c & 0xF]);
        } else {
            href.push_back(ch);
        }
    }
    return href;
}

}  // namespace quorvane::site
