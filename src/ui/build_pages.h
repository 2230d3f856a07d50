#pragma once
// What the window knows of a build before it starts.

#include <cstddef>

#include "site/build.h"

namespace quorvane::ui {

// The number of pages the build of `request` writes: the index page, the four
// featured pages and one page per rest article (a listed file whose name is
// no slot's shown name). The progress bar shows it from the first step.
std::size_t PagesToWrite(const site::BuildRequest& request);

}  // namespace quorvane::ui
