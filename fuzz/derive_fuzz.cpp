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
    (void)quorvane::site::HrefFromPageFileName(page);
    (void)title;
    return 0;
}
