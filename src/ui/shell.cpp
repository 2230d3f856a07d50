/*
 * Passes a target to the opener held in a function-local static, or to QDesktopServices while that
 * is empty, as it is at start.
 */
#include "ui/shell.h"

#include <QDesktopServices>

namespace quorvane::ui {
namespace {
std::function<void(const QUrl&)>& Opener() {
    static std::function<void(const QUrl&)> opener;
    return opener;
}
}  // namespace

void ShellOpen(const QUrl& target) {
    if (Opener()) {
        Opener()(target);
        return;
    }
    QDesktopServices::openUrl(target);
}

void SetShellOpener(std::function<void(const QUrl&)> opener) { Opener() = std::move(opener); }

}  // namespace quorvane::ui
