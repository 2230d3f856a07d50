/*
 * Picks the icon and wording for a build report by comparing its status and message text with the
 * constants of the site core, then hands them to the caller's Messages.
 */
#include "ui/report_message.h"

#include <QString>

#include "ui/messages.h"

namespace quorvane::ui {
namespace {

// The command line keeps the core's short text; the window says what to do.
constexpr const char* kBusyWindowText =
    "Another build of this site is running. Wait for it to finish, or choose another template "
    "variation.";

// A refusal is recognised by its exact text, so one changed character in the report's message
// would turn the notice into a warning.
bool AlwaysShown(const site::BuildReport& report) {
    if (report.status == site::BuildStatus::kDone) return true;
    return report.status == site::BuildStatus::kRefused &&
           (report.message == site::kMissingInfoText || report.message == site::kNoBackgroundText);
}

}  // namespace

void ShowBuildReport(QWidget* parent, const site::BuildReport& report, Messages& messages) {
    const QString title = QString::fromStdString(report.title);
    if (AlwaysShown(report)) {
        messages.Information(parent, title, QString::fromStdString(report.message));
        return;
    }
    // The status is tested too, so a failure that carries the same text keeps it unchanged.
    const bool busy =
        report.status == site::BuildStatus::kRefused && report.message == site::kBusyText;
    messages.Warning(parent, title,
                     busy ? QString(kBusyWindowText) : QString::fromStdString(report.message));
}

}  // namespace quorvane::ui
