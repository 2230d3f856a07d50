/*
 * Lets the user edit the sign-up form's code in a modal dialog. The constructor builds the
 * widgets, places the window and then loads the given code; the two buttons only end the dialog
 * with a result. The caller reads the text through code() afterwards.
 */
#include "ui/optin_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/widgets.h"
#include "ui/window_placement.h"

namespace quorvane::ui {

OptinWindow::OptinWindow(const QString& optinCode, QWidget* parent) : QDialog(parent) {
    setObjectName("frmOptin");
    setWindowTitle("Opt-In Form Code");
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(
        new QLabel(
            "If you want to add an opt-in form to your main page, you can do it from this page.",
            this),
        0, 0, 1, 2);
    grid->addWidget(BoldLabel("Opt-In Form Code:", this), 1, 0);
    grid->addWidget(new QLabel("You can get this code from your AR provider (Aweber etc).", this),
                    1, 1);
    txtoptinForm = new QPlainTextEdit(this);
    txtoptinForm->setObjectName("txtoptinForm");
    QFont font("MS Sans Serif");
    font.setPointSizeF(9.75);
    font.setBold(true);
    txtoptinForm->setFont(font);
    txtoptinForm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(txtoptinForm, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* accept = new QPushButton("Accept", this);
    accept->setObjectName("Command1");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Command2");
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(accept, &QPushButton::clicked, this, &OptinWindow::Command1_Click);
    connect(cancel, &QPushButton::clicked, this, &OptinWindow::Command2_Click);
    ui::PlaceOnScreen(this, "OptIn", QSize(680, 346));
    // Comes after the box has been created, because Form_Load writes into it.
    Form_Load(optinCode);
}

// Sets plain text, so markup in the code is shown as typed and not rendered.
void OptinWindow::Form_Load(const QString& optinCode) { txtoptinForm->setPlainText(optinCode); }

void OptinWindow::Command1_Click() { accept(); }

void OptinWindow::Command2_Click() { reject(); }

// Returns the box's present text after "Cancel" too, so a caller must look at the dialog's result
// before using it.
QString OptinWindow::code() const { return txtoptinForm->toPlainText(); }

}  // namespace quorvane::ui
