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

// The interface in use: real dialogs unless a test set another.
Messages& CurrentMessages();
// Sets the interface in use (nullptr restores the real dialogs).
void SetMessages(Messages* messages);

// The windows' one random generator for the run, used on the window's thread
// only: seeded by SeedWindowRandom (the program's --seed), else from the
// environment variable QUORVANE_SEED when it is set, otherwise randomly.
kit::Random& WindowRandom();
// Seeds the windows' generator anew.
void SeedWindowRandom(std::uint64_t seed);
// A generator of its own for work off the window's thread (a build), seeded
// from WindowRandom; call on the window's thread.
kit::Random DrawRandom();

}  // namespace quorvane::ui
