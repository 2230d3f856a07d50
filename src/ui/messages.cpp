/*
 * Puts the Messages interface on real Qt dialogs. Each call blocks in a dialog's own event loop
 * until the user answers, and code running in that loop can still call CloseQuestion to end an
 * open question. The object is shared by the whole program.
 */
#include "ui/messages.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <utility>

#include "kit/tool_kit.h"

namespace quorvane::ui {
namespace {

class Dialogs : public Messages {
public:
    void Information(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    }
    void Warning(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
    }
    bool Question(QWidget* parent, const QString& title, const QString& text,
                  MessageIcon icon) override {
        QMessageBox box(
            icon == MessageIcon::kQuestion ? QMessageBox::Question : QMessageBox::Information,
            title, text, QMessageBox::Yes | QMessageBox::No, parent);
        // A question asked inside another one is the open one until it is answered.
        const QPointer<QMessageBox> outer = std::exchange(open_question_, &box);
        // Anything but Yes counts as No, including a box that CloseQuestion has ended.
        const bool yes = box.exec() == QMessageBox::Yes;
        open_question_ = outer;
        return yes;
    }
    void CloseQuestion() override {
        // Ends the box's exec, so the waiting Question returns false; with no open question the
        // pointer is null and nothing happens.
        if (open_question_) open_question_->done(QMessageBox::No);
    }
    QString SaveFileName(QWidget* parent, const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, QString(), QString(),
                                            "Text files (" + filter + ")");
    }
    int RunModal(QDialog* dialog) override { return dialog->exec(); }

private:
    QPointer<QMessageBox> open_question_;
};

}  // namespace

// Made on first use and kept until the program ends, so callers may hold the reference.
Messages& DialogMessages() {
    static Dialogs dialogs;
    return dialogs;
}

QString CannotSaveText(const QString& path, const std::string& reason) {
    return "Cannot save '" + path + "': " + QString::fromStdString(reason) +
           ". Choose another name or folder, and save again.";
}

}  // namespace quorvane::ui
