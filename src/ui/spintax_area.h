#pragma once
// The spintax area shared by the Quick Rewriter window and the main window's
// spintax panel: the spintax box with "Copy" and a save button, and the
// preview with "Spin" and "Copy". Below the spintax box a status line tells
// the first unbalanced brace or the number of variants; a click on it puts
// the cursor on that brace, and it looks like a link then (a pointing hand,
// a tooltip, underlined under the mouse). The spintax box colours its groups.

#include <QWidget>

#include "kit/spintax_check.h"
#include "ui/window_services.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvane::ui {

class SpintaxArea : public QObject {
    Q_OBJECT

public:
    // Builds the controls as children of `top` (spintax box and its buttons)
    // and `bottom` (the preview); `save_caption` is the save button's text.
    SpintaxArea(QWidget* top, QWidget* bottom, const QString& save_caption,
                WindowServices& services);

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

    // The status line was clicked: when a brace is unbalanced, the cursor goes
    // onto it and the box scrolls to it.
    void lblSpintaxStatus_Click();

protected:
    // Underlines the status line while the mouse is over it and it leads to a brace.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStatusHovered(bool hovered);
    void CopyToClipboard(const QString& text);
    void UpdateStatus();
    kit::SpintaxCheck check_;
    QWidget* owner_;
    WindowServices& services_;
};

}  // namespace quorvane::ui
