#pragma once
// The articles of one build, each read from disk once and kept for the whole
// build: what links and summaries need, and the text for the article's page.

#include <string>
#include <string_view>
#include <unordered_map>

#include "kit/huge_pages.h"

namespace quorvane::site {

class ArticleCache {
public:
    // The summary and the first line are views into the article's text in
    // the pool.
    struct Info {
        bool readable = false;
        std::string error;            // why it could not be read
        std::string_view summary;     // ArticleSummaryFromText of the text
        std::string_view first_line;  // "" for an empty file
    };

    // What the article at `path` gives; reads the file when first asked.
    // The Info stays where it is, unchanged, for the cache's whole life:
    // entries are never erased, and adding others never moves them (an
    // unordered_map keeps its elements in place when it grows), so pages may
    // hold views into it, and into the texts its views show.
    const Info& Get(const std::string& path);

    // The whole text of the article at `path`, for its own page, in place for
    // the cache's whole life. Returns false with the reason when it cannot be
    // read.
    bool Text(const std::string& path, std::string_view* text, std::string* error);

    // How many times a file was read (each article once in a build).
    std::size_t reads() const { return reads_; }

private:
    struct Entry {
        Info info;
        std::string_view text;  // in texts_
    };
    Entry& Load(const std::string& path);

    // The texts, read long before their pages are written (the related links
    // read articles ahead of their turn), are kept here rather than in a heap
    // allocation each, whose first writes would fault page after page; so are
    // their summaries and first lines, as views of them.
    kit::TextPool texts_;
    std::string bytes_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t reads_ = 0;
};

}  // namespace quorvane::site
