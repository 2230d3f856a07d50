#pragma once
// Makes a label act as a button.

#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace quorvane::ui {

// Calls `action` on every left click released over `label`.
void OnClick(QLabel* label, std::function<void()> action);

}  // namespace quorvane::ui
