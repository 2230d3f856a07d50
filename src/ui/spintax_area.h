#pragma once
// The spintax area shared by the Quick Rewriter window and the main window's
// spintax panel: the spintax box with "Copy" and a save button, and the
// preview with "Spin" and "Copy". Below the spintax box a status line tells
// the first unbalanced brace or the number of variants.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvane::ui {

class SpintaxArea : public QObject {
    Q_OBJECT

public:
    // Builds the controls as children of `top` (spintax box and its buttons)
    // and `bottom` (the preview); `save_caption` is the save button's text.
    SpintaxArea(QWidget* top, QWidget* bottom, const QString& save_caption);

    // Handlers.
    void vbtnPreview_Click();
    void vbtnCopy_Click();
    void cmdCopyPreview_Click();

    QPlainTextEdit* txtRewritten;
    QPlainTextEdit* txtPreview;
    QPushButton* vbtnCopy;
    QPushButton* vbtnSave;
    QPushButton* vbtnPreview;
    QPushButton* cmdCopyPreview;
    QLabel* lblSpintaxStatus;

private:
    void CopyToClipboard(const QString& text);
    void UpdateStatus();
    QWidget* owner_;
};

}  // namespace quorvane::ui
