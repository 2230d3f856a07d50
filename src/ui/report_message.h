#pragma once
// How the window tells the end of a build or its refusal.

#include "site/build.h"
#include "ui/messages.h"

class QWidget;

namespace quorvane::ui {

// Shows `report`'s closing or refusal message. The messages the program has
// always shown (a finished build, "Missing Info", no background) keep their
// information icon and text; every other refusal or failure gets the warning
// icon, and another build of the site running gets a sentence that says what
// to do about it.
void ShowBuildReport(QWidget* parent, const site::BuildReport& report, Messages& messages);

}  // namespace quorvane::ui
