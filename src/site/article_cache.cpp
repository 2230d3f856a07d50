#include "site/article_cache.h"

#include "kit/file_kit.h"
#include "site/derive.h"

namespace quorvane::site {

ArticleCache::Entry& ArticleCache::Load(const std::string& path) {
    auto [it, inserted] = entries_.try_emplace(path);
    Entry& entry = it->second;
    if (!inserted) return entry;
    std::string text;
    ++reads_;
    if (!kit::LoadTextFile(path, &text, &entry.info.error)) return entry;
    entry.info.readable = true;
    entry.info.summary = ArticleSummaryFromText(text);
    entry.info.first_line = text.substr(0, text.find_first_of("\r\n"));
    entry.text = std::move(text);
    return entry;
}

const ArticleCache::Info& ArticleCache::Get(const std::string& path) { return Load(path).info; }

bool ArticleCache::TakeText(const std::string& path, std::string* text, std::string* error) {
    Entry& entry = Load(path);
    if (!entry.info.readable) {
        *error = entry.info.error;
        return false;
    }
    if (entry.text) {
        *text = std::move(*entry.text);
        entry.text.reset();
        return true;
    }
    // A second page of the same article: read it again.
    ++reads_;
    return kit::LoadTextFile(path, text, error);
}

}  // namespace quorvane::site
