#pragma once
// The closing message of a build that ran: it says what was built and never
// claims what did not happen.

#include "site/build.h"

namespace quorvane::site {

inline constexpr const char* kIncompleteTitle = "Incomplete";
inline constexpr const char* kNoIndexText =
    "The site is incomplete: its index page (index.html) was not written.";
inline constexpr const char* kFailedStepsText =
    "Some steps failed, and the site was built without them. Click the 'Open Output Folder' "
    "to see the site";

// Sets the status, title and message of `report` from its pages and failures:
// "Done" with "Done! Process complete. ..." when every step succeeded;
// otherwise "Incomplete", opening with what failed (kFailedStepsText, or
// kNoIndexText when the index page was not written), then the failed steps.
// A message that says "Done!" never lists a failure.
void SetClosingMessage(BuildReport* report);

// The failed steps of `report` as the closing messages list them:
// "\n\nThese steps failed:" and a line "- step 'path': reason" each.
std::string FailureList(const BuildReport& report);

// True when the report lists "index.html" among the pages written.
bool WroteIndexPage(const BuildReport& report);

}  // namespace quorvane::site
