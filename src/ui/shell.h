#pragma once
// ShellOpen: hands a folder, file or web address to the desktop's default
// handler. No command line is ever assembled.

#include <QUrl>
#include <functional>

namespace quorvane::ui {

// Opens `target`; returns at once. Failures are the desktop's to show.
void ShellOpen(const QUrl& target);

// Replaces the desktop handler (tests record the targets); nullptr restores it.
void SetShellOpener(std::function<void(const QUrl&)> opener);

}  // namespace quorvane::ui
