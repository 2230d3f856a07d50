#pragma once
// Message boxes, questions and the save dialog go through this interface, so
// that tests can answer them and no test ever blocks on a real dialog.

#include <QString>

class QDialog;
class QWidget;

namespace quorvane::kit {
class Random;
}

namespace quorvane::ui {

enum class MessageIcon { kInformation, kQuestion };

class Messages {
public:
    virtual ~Messages() = default;
    // A modal message with the information icon and an OK button.
    virtual void Information(QWidget* parent, const QString& title, const QString& text) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool Question(QWidget* parent, const QString& title, const QString& text,
                          MessageIcon icon) = 0;
    // Asks where to save, offering files matching `filter` ("*.txt"); "" when
    // the user cancels.
    virtual QString SaveFileName(QWidget* parent, const QString& filter) = 0;
    // Shows a modal window until it is closed; returns its result
    // (QDialog::Accepted or QDialog::Rejected).
    virtual int RunModal(QDialog* dialog) = 0;
};

// The interface in use: real dialogs unless a test set another.
Messages& CurrentMessages();
// Sets the interface in use (nullptr restores the real dialogs).
void SetMessages(Messages* messages);

// The windows' one random generator for the run: seeded from the environment
// variable QUORVANE_SEED when it is set, otherwise randomly.
kit::Random& WindowRandom();

}  // namespace quorvane::ui
