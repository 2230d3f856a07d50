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
    const bool index = WroteIndexPage(*report);
    report->title = index ? kDoneTitle : kIncompleteTitle;
    std::string text = index ? kDoneText : kNoIndexText;
    if (!report->failures.empty()) text += FailureList(*report);
    report->message = std::move(text);
}

}  // namespace quorvane::site
