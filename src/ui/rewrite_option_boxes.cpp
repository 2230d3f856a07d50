/*
 * Turns the ticks of two check boxes into engine options by way of SiteSettings, so that
 * DressingOf alone decides how settings become options.
 */
#include "ui/rewrite_option_boxes.h"

#include <QCheckBox>

#include "rewrite/site_rewriting.h"

namespace quorvane::ui {

// With a parent, the boxes are deleted by it, and the pointers kept here dangle afterwards.
RewriteOptionBoxes::RewriteOptionBoxes(QWidget* parent)
    : chkKeepCapitals(new QCheckBox("Keep Capitals", parent)),
      chkKeepOriginal(new QCheckBox("Keep Original Words", parent)) {
    chkKeepCapitals->setObjectName("chkKeepCapitals");
    chkKeepCapitals->setToolTip(
        "A word that starts with a capital gets synonyms that start with one; a word in "
        "capitals gets synonyms in capitals.");
    chkKeepOriginal->setObjectName("chkKeepOriginal");
    chkKeepOriginal->setToolTip(
        "Each replaced word stays one of its own choices, beside its synonyms.");
}

rewrite::RewriteOptions RewriteOptionBoxes::Read() const {
    site::SiteSettings settings;
    ReadInto(&settings);
    return rewrite::DressingOf(settings);
}

// Writes both fields whether ticked or not, so a flag set earlier in `settings` is cleared; the
// other fields stay as they were.
void RewriteOptionBoxes::ReadInto(site::SiteSettings* settings) const {
    settings->keep_capitals = chkKeepCapitals->isChecked();
    settings->keep_original = chkKeepOriginal->isChecked();
}

void RewriteOptionBoxes::SetEnabled(bool enabled) {
    chkKeepCapitals->setEnabled(enabled);
    chkKeepOriginal->setEnabled(enabled);
}

}  // namespace quorvane::ui
