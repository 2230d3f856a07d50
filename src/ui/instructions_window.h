#pragma once
// The instructions window: quick instructions and answers to three frequent
// questions, with a link to the support article shipped beside the program.

#include <QDialog>
#include <QUrl>

namespace quorvane::ui {

class InstructionsWindow : public QDialog {
    Q_OBJECT

public:
    // `support_article` is what the link opens.
    explicit InstructionsWindow(QUrl support_article, QWidget* parent = nullptr);

    void Label11_Click();
    void Command1_Click();

private:
    QUrl support_article_;
};

}  // namespace quorvane::ui
