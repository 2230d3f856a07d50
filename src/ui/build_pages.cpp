/*
 * Works out the page count from the request alone.
 */
#include "ui/build_pages.h"

#include <algorithm>

namespace quorvane::ui {

std::size_t PagesToWrite(const site::BuildRequest& request) {
    // Counted even for empty slots: 12 listed files with 5 in slots give 5 + 7 = 12.
    std::size_t pages = 5;
    for (const std::string& name : request.article_files) {
        const bool selected = std::any_of(request.lblSelected.begin(), request.lblSelected.end(),
                                          [&](const site::Slot& slot) { return slot.shown_name == name; });
        if (!selected) ++pages;
    }
    return pages;
}

}  // namespace quorvane::ui
