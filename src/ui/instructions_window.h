#pragma once
// The instructions window: quick instructions and answers to three frequent
// questions, with a link to the support article shipped beside the program.

#include <QDialog>
#include <QUrl>
#include "ui/window_services.h"

namespace quorvane::ui {

class InstructionsWindow : public QDialog {
    Q_OBJECT

public:
    // `support_article` is what the link opens.
    InstructionsWindow(QUrl support_article, WindowServices& services, QWidget* parent = nullptr);

    void Label11_Click();
    void Command1_Click();

private:
    WindowServices& services_;
    QUrl support_article_;
};

}  // namespace quorvane::ui
