#pragma once
// The closing message of a build that ran: it says what was built and never
// claims what did not happen.

#include "site/build.h"

namespace quorvane::site {

inline constexpr const char* kIncompleteTitle = "Incomplete";
inline constexpr const char* kNoIndexText =
    "The site is incomplete: its index page (index.html) was not written.";

// Sets the status, title and message of `report` from its pages and failures:
// "Done" with "Done! Process complete. ..." when the index page was written,
// followed by the failed steps if any; "Incomplete" with kNoIndexText and the
// failed steps when it was not.
void SetClosingMessage(BuildReport* report);

// The failed steps of `report` as the closing messages list them:
// "\n\nThese steps failed:" and a line "- step 'path': reason" each.
std::string FailureList(const BuildReport& report);

// True when the report lists "index.html" among the pages written.
bool WroteIndexPage(const BuildReport& report);

}  // namespace quorvane::site
