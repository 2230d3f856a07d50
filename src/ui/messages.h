#pragma once
// Message boxes and questions go through this interface, so that tests can
// answer them and no test ever blocks on a real dialog.

#include <QString>

class QWidget;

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
};

// The interface in use: real message boxes unless a test set another.
Messages& CurrentMessages();
// Sets the interface in use (nullptr restores the real message boxes).
void SetMessages(Messages* messages);

}  // namespace quorvane::ui
