#pragma once
// The timed loading of the rule base that each window hosting the rewriter
// does: the first tick loads the rule file and shows the please-wait label;
// the load counts as finished when two ticks see the same number of rules.

#include <QString>
#include <filesystem>

#include "rewrite/rule_base.h"

class QLabel;
class QTimer;

namespace quorvane::ui {

// One tick of the window's timer. `tag` is the timer's tag, "" at start.
// A rule file that cannot be read leaves the rules empty.
void RuleLoadingTick(QString* tag, rewrite::RuleBase* rules, const std::filesystem::path& rule_file,
                     QLabel* please_wait, const QString& loading_caption, QTimer* timer);

}  // namespace quorvane::ui
