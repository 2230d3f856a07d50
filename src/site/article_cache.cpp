/*
 * Reads an article on the first request and answers later ones from the stored entry. Get and Text
 * both go through Load, which reads the file, decodes it if needed, moves the text to the pool and
 * derives the views from there.
 */
#include "site/article_cache.h"

#include <new>
#include <string_view>

#include "kit/file_kit.h"
#include "site/derive.h"

namespace quorvane::site {

ArticleCache::Entry& ArticleCache::Load(const std::string& path) {
    // The entry exists before the read, so a failure is remembered too: asking again returns the
    // same error without another try.
    auto [it, inserted] = entries_.try_emplace(path);
    Entry& entry = it->second;
    if (!inserted) return entry;
    ++reads_;
    // Read into the one buffer that every article passes through, and keep
    // the text in the pool: no heap allocation per article.
    if (!kit::ReadFileBytes(path, &bytes_, &entry.info.error)) return entry;
    try {
        std::string decoded;
        std::string_view text = bytes_;
        if (!kit::IsTextAsIs(text)) {
            decoded = kit::DecodeText(text);
            text = decoded;
        }
        // Until here text views bytes_, which the next read reuses, or decoded, which ends with
        // this block; the views below must therefore come from the pooled copy.
        entry.text = texts_.Add(text);
        entry.info.summary = ArticleSummaryFromText(entry.text);
        // Without a line break the search gives npos, and substr then takes the whole text.
        entry.info.first_line = entry.text.substr(0, entry.text.find_first_of("\r\n"));
        entry.info.readable = true;
    } catch (const std::bad_alloc&) {
        // Drops views that were already set and puts readable back to false, so Text reports the
        // error.
        entry.info = Info{};
        entry.info.error = kit::kNoMemory;
    }
    return entry;
}

const ArticleCache::Info& ArticleCache::Get(const std::string& path) { return Load(path).info; }

bool ArticleCache::Text(const std::string& path, std::string_view* text, std::string* error) {
    const Entry& entry = Load(path);
    if (!entry.info.readable) {
        *error = entry.info.error;
        return false;
    }
    *text = entry.text;
    return true;
}

}  // namespace quorvane::site
