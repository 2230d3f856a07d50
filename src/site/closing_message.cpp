/*
 * Turns the pages and failures collected in a build report into the status, title and text shown
 * at the end. SetClosingMessage reads both lists, so it has to run after they are complete.
 */
#include "site/closing_message.h"

namespace quorvane::site {

bool WroteIndexPage(const BuildReport& report) {
    for (const PageWritten& page : report.pages) {
        if (page.file == "index.html") return true;
    }
    return false;
}

std::string FailureList(const BuildReport& report) {
    std::string text = "\n\nThese steps failed:";
    for (const BuildFailure& f : report.failures) {
        text += "\n- " + f.step + " '" + f.path + "': " + f.reason;
    }
    return text;
}

void SetClosingMessage(BuildReport* report) {
    report->status = report->failures.empty() ? BuildStatus::kDone : BuildStatus::kFailedSteps;
    if (report->failures.empty() && WroteIndexPage(*report)) {
        report->title = kDoneTitle;
        report->message = kDoneText;
        return;
    }
    report->title = kIncompleteTitle;
    report->message = WroteIndexPage(*report) ? kFailedStepsText : kNoIndexText;
    // Without failures the text stops after kNoIndexText, as the list would be a heading with no
    // lines.
    if (!report->failures.empty()) report->message += FailureList(*report);
}

}  // namespace quorvane::site
