#pragma once
// The two check boxes that choose how the rewrite dresses its groups, as the
// main window and the Quick Rewriter both show them, and the one place where
// the windows map them onto the engine's options.

#include "rewrite/engine.h"
#include "site/settings.h"

class QCheckBox;
class QWidget;

namespace quorvane::ui {

struct RewriteOptionBoxes {
    // "Keep Capitals" (chkKeepCapitals) and "Keep Original Words"
    // (chkKeepOriginal), both unticked, children of `parent`.
    explicit RewriteOptionBoxes(QWidget* parent);

    // What the boxes say now.
    rewrite::RewriteOptions Read() const;
    // Ticks the settings that the boxes stand for.
    void ReadInto(site::SiteSettings* settings) const;
    void SetEnabled(bool enabled);

    QCheckBox* chkKeepCapitals;
    QCheckBox* chkKeepOriginal;
};

}  // namespace quorvane::ui
