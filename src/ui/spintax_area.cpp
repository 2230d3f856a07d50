#include "ui/spintax_area.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/spin.h"
#include "kit/spintax_check.h"
#include "ui/messages.h"
#include "ui/widgets.h"

namespace quorvane::ui {
namespace {

QPlainTextEdit* TextBox(const char* name, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    QFont font("Tahoma");
    font.setPointSizeF(9.75);
    box->setFont(font);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

SpintaxArea::SpintaxArea(QWidget* top, QWidget* bottom, const QString& save_caption)
    : QObject(top), owner_(top->window()) {
    txtRewritten = TextBox("txtRewritten", top);
    vbtnCopy = Button("Copy", "vbtnCopy", top);
    vbtnSave = Button(save_caption, "vbtnSave", top);
    lblSpintaxStatus = new QLabel("1 variant", top);
    lblSpintaxStatus->setObjectName("lblSpintaxStatus");
    txtPreview = TextBox("txtPreview", bottom);
    txtPreview->setStyleSheet("QPlainTextEdit#txtPreview { background: " + ColourName(0xE0E0E0) + "; }");
    vbtnPreview = Button("Spin", "vbtnPreview", bottom);
    cmdCopyPreview = Button("Copy", "cmdCopyPreview", bottom);

    connect(vbtnPreview, &QPushButton::clicked, this, &SpintaxArea::vbtnPreview_Click);
    connect(vbtnCopy, &QPushButton::clicked, this, &SpintaxArea::vbtnCopy_Click);
    connect(cmdCopyPreview, &QPushButton::clicked, this, &SpintaxArea::cmdCopyPreview_Click);
    connect(txtRewritten, &QPlainTextEdit::textChanged, this, &SpintaxArea::UpdateStatus);
}

void SpintaxArea::UpdateStatus() {
    const kit::SpintaxCheck check = kit::CheckSpintax(txtRewritten->toPlainText().toStdString());
    lblSpintaxStatus->setText(QString::fromStdString(check.Describe()));
    SetTextColour(lblSpintaxStatus, check.balanced ? 0x404040 : 0x0000C0);
}

void SpintaxArea::vbtnPreview_Click() {
    kit::SpinKit spinner;
    spinner.Text = txtRewritten->toPlainText().toStdString();
    txtPreview->setPlainText(QString::fromStdString(spinner.Spin(WindowRandom())));
}

void SpintaxArea::CopyToClipboard(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    CurrentMessages().Information(owner_, "Verbamix", "Done! Content copied to clipboard");
}

void SpintaxArea::vbtnCopy_Click() {
    if (txtRewritten->toPlainText().isEmpty()) return;
    CopyToClipboard(txtRewritten->toPlainText());
}

void SpintaxArea::cmdCopyPreview_Click() {
    // The condition is the spintax box, as it always was; the preview is copied.
    if (txtRewritten->toPlainText().isEmpty()) return;
    CopyToClipboard(txtPreview->toPlainText());
}

}  // namespace quorvane::ui
