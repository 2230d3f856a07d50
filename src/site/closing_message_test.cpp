/*
 * Checks the closing message against complete expected texts, for a build without failures and for
 * failed builds with and without an index page.
 */
#include "site/closing_message.h"

#include <gtest/gtest.h>

namespace quorvane::site {
namespace {

TEST(ClosingMessage, OpensWithTheFailureWheneverAStepFailed) {
    const BuildFailure rules{"load rules", "/home/me/rwdb.txt", "it holds no rule"};
    const BuildFailure page{"write page", "/site/b.html", "No space left on device"};
    const std::string list =
        "\n\nThese steps failed:\n- load rules '/home/me/rwdb.txt': it holds no rule\n"
        "- write page '/site/b.html': No space left on device";
    // Each row holds the input lists and the exact status, title and message expected from them;
    // name is printed on a mismatch to tell which row failed.
    const struct {
        const char* name;
        std::vector<PageWritten> pages;
        std::vector<BuildFailure> failures;
        BuildStatus status;
        std::string title;
        std::string message;
    } cases[] = {
        {"every page written",
         {{"index.html", "/a/m.txt"}, {"b.html", "/a/b.txt"}},
         {},
         BuildStatus::kDone,
         "Done",
         "Done! Process complete. Click the 'Open Output Folder' to see the site"},
        {"failed steps beside the index page",
         {{"index.html", "/a/m.txt"}},
         {rules, page},
         BuildStatus::kFailedSteps,
         "Incomplete",
         "Some steps failed, and the site was built without them. Click the 'Open Output "
         "Folder' to see the site" +
             list},
        {"failed steps and no index page",
         {{"b.html", "/a/b.txt"}},
         {rules, page},
         BuildStatus::kFailedSteps,
         "Incomplete",
         "The site is incomplete: its index page (index.html) was not written." + list},
    };
    for (const auto& c : cases) {
        BuildReport report;
        report.pages = c.pages;
        report.failures = c.failures;
        SetClosingMessage(&report);
        EXPECT_EQ(report.status, c.status) << c.name;
        EXPECT_EQ(report.title, c.title) << c.name;
        EXPECT_EQ(report.message, c.message) << c.name;
        // The two booleans must differ: a message starts with "Done!" exactly when the row has no
        // failures. Searching backwards from position 0 can match only at the start, so "Done!"
        // further inside the text would not count. For a row with two failures the right side is
        // true, so the left must be false.
        EXPECT_NE(report.message.rfind("Done!", 0) == 0, !c.failures.empty()) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::site
