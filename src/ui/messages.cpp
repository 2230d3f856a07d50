#include "ui/messages.h"

#include <QMessageBox>

namespace quorvane::ui {
namespace {

class DialogMessages : public Messages {
public:
    void Information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    }
    bool Question(QWidget* parent, const QString& title, const QString& text,
                  MessageIcon icon) override {
        QMessageBox box(icon == MessageIcon::kQuestion ? QMessageBox::Question
                                                       : QMessageBox::Information,
                        title, text, QMessageBox::Yes | QMessageBox::No, parent);
        return box.exec() == QMessageBox::Yes;
    }
};

DialogMessages dialogs;
Messages* current = nullptr;

}  // namespace

Messages& CurrentMessages() { return current != nullptr ? *current : dialogs; }

void SetMessages(Messages* messages) { current = messages; }

}  // namespace quorvane::ui
