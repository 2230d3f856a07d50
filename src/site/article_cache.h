#pragma once
// The articles of one build, each read from disk once: what links and
// summaries need is kept for the whole build, the text only until its page
// takes it.

#include <optional>
#include <string>
#include <unordered_map>

namespace quorvane::site {

class ArticleCache {
public:
    struct Info {
        bool readable = false;
        std::string error;       // why it could not be read
        std::string summary;     // ArticleSummaryFromText of the text
        std::string first_line;  // "" for an empty file
    };

    // What the article at `path` gives; reads the file when first asked.
    // The Info stays where it is, unchanged, for the cache's whole life:
    // entries are never erased, and adding others never moves them (an
    // unordered_map keeps its elements in place when it grows), so pages may
    // hold views into it.
    const Info& Get(const std::string& path);

    // The whole text of the article at `path`, for its own page. Returns false
    // with the reason when it cannot be read.
    bool TakeText(const std::string& path, std::string* text, std::string* error);

    // How many times a file was read (each article once in a build).
    std::size_t reads() const { return reads_; }

private:
    struct Entry {
        Info info;
        std::optional<std::string> text;
    };
    Entry& Load(const std::string& path);

    std::unordered_map<std::string, Entry> entries_;
    std::size_t reads_ = 0;
};

}  // namespace quorvane::site
