/*
 * Runs a spintax editor and its preview. Each edit of txtRewritten goes through UpdateStatus,
 * which stores the check in check_ and dresses the status line to match; hovering and clicking on
 * that line then read check_ rather than the text. Spinning goes one way, from txtRewritten to
 * txtPreview. Both copy buttons end in CopyToClipboard.
 */
#include "ui/spintax_area.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "kit/spin.h"
#include "kit/spintax_check.h"
#include "ui/clickable.h"
#include "ui/messages.h"
#include "ui/spintax_highlighter.h"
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

// Creates the controls but puts them in no layout and gives vbtnSave no handler; both are left to
// the user of the area. The window is looked up once, so top must already sit in its final window,
// or the messages get another owner.
SpintaxArea::SpintaxArea(QWidget* top, QWidget* bottom, const QString& save_caption,
                         WindowServices& services)
    : QObject(top), owner_(top->window()), services_(services) {
    txtRewritten = TextBox("txtRewritten", top);
    vbtnCopy = Button("Copy", "vbtnCopy", top);
    vbtnSave = Button(save_caption, "vbtnSave", top);
    lblSpintaxStatus = new QLabel("1 variant", top);
    lblSpintaxStatus->setObjectName("lblSpintaxStatus");
    txtPreview = TextBox("txtPreview", bottom);
    // The selector uses the object name that TextBox set, so a renamed box would lose its grey
    // background.
    txtPreview->setStyleSheet("QPlainTextEdit#txtPreview { background: " + ColourName(0xE0E0E0) +
                              "; }");
    vbtnPreview = Button("Spin", "vbtnPreview", bottom);
    cmdCopyPreview = Button("Copy", "cmdCopyPreview", bottom);

    connect(vbtnPreview, &QPushButton::clicked, this, &SpintaxArea::vbtnPreview_Click);
    connect(vbtnCopy, &QPushButton::clicked, this, &SpintaxArea::vbtnCopy_Click);
    connect(cmdCopyPreview, &QPushButton::clicked, this, &SpintaxArea::cmdCopyPreview_Click);
    connect(txtRewritten, &QPlainTextEdit::textChanged, this, &SpintaxArea::UpdateStatus);
    new SpintaxHighlighter(txtRewritten->document());  // owned by the document
    OnClick(lblSpintaxStatus, [this] { lblSpintaxStatus_Click(); });
    lblSpintaxStatus->installEventFilter(this);  // underlined while hovered, like a link
}

void SpintaxArea::UpdateStatus() {
    check_ = kit::CheckSpintax(txtRewritten->toPlainText().toStdString());
    lblSpintaxStatus->setText(QString::fromStdString(check_.Describe()));
    SetTextColour(lblSpintaxStatus, check_.balanced ? 0x404040 : 0x0000C0);
    lblSpintaxStatus->setCursor(check_.balanced ? Qt::ArrowCursor : Qt::PointingHandCursor);
    lblSpintaxStatus->setToolTip(
        check_.balanced ? QString() : QString("Click to put the cursor on this brace"));
    // An edit can change the balance while the mouse rests on the label, when no Enter or Leave
    // comes, so the underline is worked out again here.
    ShowStatusHovered(lblSpintaxStatus->underMouse());
}

void SpintaxArea::ShowStatusHovered(bool hovered) {
    QFont font = lblSpintaxStatus->font();
    font.setUnderline(hovered && !check_.balanced);
    lblSpintaxStatus->setFont(font);
}

bool SpintaxArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblSpintaxStatus &&
        (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        ShowStatusHovered(event->type() == QEvent::Enter);
    }
    // The event is only watched, not consumed: the base returns false and the label still handles
    // it.
    return QObject::eventFilter(watched, event);
}

void SpintaxArea::lblSpintaxStatus_Click() {
    // A line of 0 is no place in the text, as lines count from 1 while block numbers count from 0.
    if (check_.balanced || check_.line == 0) return;
    // Lines of the check are the box's blocks; its columns count characters,
    // which in the box may take two UTF-16 units.
    const QTextBlock block =
        txtRewritten->document()->findBlockByNumber(static_cast<int>(check_.line) - 1);
    if (!block.isValid()) return;
    const QString text = block.text();
    int offset = 0;
    // Steps over the characters before the column. For column 11 in a line that starts with an
    // emoji, ten steps are made, the first two units wide, so the offset is 11.
    for (std::size_t column = 1; column < check_.column && offset < text.size(); ++column) {
        offset += text[offset].isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
    }
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + offset);
    txtRewritten->setTextCursor(cursor);
    txtRewritten->ensureCursorVisible();
    // The focus moves from the label to the box, so typing goes in at the brace.
    txtRewritten->setFocus();
}

void SpintaxArea::vbtnPreview_Click() {
    // Each click spins the current text afresh and replaces the preview, including anything typed
    // into it.
    kit::SpinKit spinner;
    spinner.Text = txtRewritten->toPlainText().toStdString();
    txtPreview->setPlainText(QString::fromStdString(spinner.Spin(services_.random)));
}

void SpintaxArea::CopyToClipboard(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    services_.messages->Information(owner_, "Verbamix", "Done! Content copied to clipboard");
}

void SpintaxArea::vbtnCopy_Click() {
    // An empty box leaves the clipboard as it is and shows no message.
    if (txtRewritten->toPlainText().isEmpty()) return;
    CopyToClipboard(txtRewritten->toPlainText());
}

void SpintaxArea::cmdCopyPreview_Click() {
    // The condition is the spintax box, as it always was; the preview is copied.
    if (txtRewritten->toPlainText().isEmpty()) return;
    CopyToClipboard(txtPreview->toPlainText());
}

}  // namespace quorvane::ui
