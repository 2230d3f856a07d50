#pragma once
// Message boxes, questions and the save dialog go through this interface, so
// that tests can answer them and no test ever blocks on a real dialog.

#include <QString>
#include <cstdint>
#include <string>

#include "kit/tool_kit.h"

class QDialog;
class QWidget;

namespace quorvane::ui {

enum class MessageIcon { kInformation, kQuestion };

class Messages {
public:
    virtual ~Messages() = default;
    // A modal message with the information icon and an OK button.
    virtual void Information(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal message with the warning icon and an OK button: an error or a
    // refusal, in a sentence that says what the user can do.
    virtual void Warning(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool Question(QWidget* parent, const QString& title, const QString& text,
                          MessageIcon icon) = 0;
    // Closes the question that is open, if any, because what it asks no
    // longer holds; its Question call then returns false.
    virtual void CloseQuestion() = 0;
    // Asks where to save, offering files matching `filter` ("*.txt"); "" when
    // the user cancels.
    virtual QString SaveFileName(QWidget* parent, const QString& filter) = 0;
    // Shows a modal window until it is closed; returns its result
    // (QDialog::Accepted or QDialog::Rejected).
    virtual int RunModal(QDialog* dialog) = 0;
};

// The text of a save that failed: the file, the reason and what to do.
QString CannotSaveText(const QString& path, const std::string& reason);

// The real dialogs.
Messages& DialogMessages();

}  // namespace quorvane::ui
