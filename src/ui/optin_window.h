#pragma once
// The opt-in form window: the code of a sign-up form for the index page.

#include <QDialog>

class QPlainTextEdit;

namespace quorvane::ui {

class OptinWindow : public QDialog {
    Q_OBJECT

public:
    // Opens on `optinCode`; after "Accept" code() is the box's text.
    explicit OptinWindow(const QString& optinCode, QWidget* parent = nullptr);

    void Form_Load(const QString& optinCode);
    void Command1_Click();  // "Accept"
    void Command2_Click();  // "Cancel"

    QString code() const;

private:
    QPlainTextEdit* txtoptinForm;
};

}  // namespace quorvane::ui
