#pragma once
// What an article's file name and text give: its title, its page file name and
// its summary. Paths use the platform separator ("/"); a file's name is what
// follows the last separator.

#include <string>
#include <string_view>

namespace quorvane::site {

// Module1.TitleCase: the first character and every character that follows a
// space are upper-cased, every other character lower-cased, one character at a
// time; only the space character starts a word. Every character is kept.
std::string TitleCase(std::string_view text);

// The name after the last separator, cut before its first ".".
std::string FileStem(std::string_view path);

// "dangers of depression.txt" -> "Dangers Of Depression".
std::string ArticleTitleFromPath(std::string_view path);

// ArticleTitleFromPath as it goes into a page's text: "<", ">", "&" and the
// quotation mark are written as character references, so that a file name
// shows as written and never makes markup.
std::string PageTitleFromPath(std::string_view path);

// "dangers of depression.txt" -> "dangers-of-depression.html"; never empty.
std::string PageFileNameFromPath(std::string_view path);

// The text up to and including its first "."; "" when it holds none. A view
// into `text`.
std::string_view ArticleSummaryFromText(std::string_view text);

// A page file name as it goes into a double-quoted href: a relative path that
// a browser resolves to that file in the same folder. It starts with "./", so
// that a ":" in the name can never start a scheme ("javascript:"); "%", "#",
// "?", the quotation mark, "<", ">", "\", the space and every byte that is not
// printable ASCII (control characters, UTF-8 and bytes of no encoding) are
// percent-encoded, so that a browser asks for exactly the file's bytes
// whatever it takes the page's encoding to be; "&" is written "&amp;".
// Everything else passes unchanged.
std::string HrefFromPageFileName(std::string_view name);

// `text` as HTML or XML text: "<", ">", "&" and '"' as entities.
std::string MarkupEscaped(std::string_view text);

}  // namespace quorvane::site
