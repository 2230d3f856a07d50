// Titles and page names from any path.

#include <cstdlib>
#include <string>

#include "site/derive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string page = quorvane::site::PageFileNameFromPath(path);
    if (page.size() < 5 || page.compare(page.size() - 5, 5, ".html") != 0) std::abort();
    if (page.find('/') != std::string::npos) std::abort();  // a page never leaves the site folder
    const std::string title = quorvane::site::ArticleTitleFromPath(path);
    (void)quorvane::site::TitleCase(path);
    // An href is a relative path: it starts with "./" and holds nothing that
    // ends the attribute, starts a tag or an entity, or breaks the path.
    const std::string href = quorvane::site::HrefFromPageFileName(page);
    if (href.rfind("./", 0) != 0) std::abort();
    for (std::size_t i = 0; i < href.size(); ++i) {
        const auto c = static_cast<unsigned char>(href[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == ' ')
            std::abort();
        if (c == '&' && href.compare(i, 5, "&amp;") != 0) std::abort();
    }
    (void)title;
    return 0;
}
