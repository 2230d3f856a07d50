#pragma once
// The rule base of a window that hosts the rewriter, loaded by the window's
// timer: the first tick loads the rule file, indexes it once for the engine
// and shows the please-wait label; the load counts as finished when two
// ticks at least 500 ms apart see the same number of rules.

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "rewrite/engine.h"
#include "rewrite/rule_base.h"
#include "site/build.h"

class QLabel;
class QTimer;

namespace quorvane::ui {

// The clock that the ticks read, in milliseconds.
using TickClock = std::function<std::int64_t()>;

class WindowRules {
public:
    // One tick of the window's timer `timer`. A rule file that cannot be read
    // leaves the rules empty, and `failure()` says why. A tick that comes less
    // than 500 ms after the last counted one (a late timer delivers its ticks
    // close together) is not counted, so a notice stays up for at least one
    // second after the load unless the file has exactly one line.
    void Tick(const std::filesystem::path& rule_file, QLabel* please_wait,
              const QString& loading_caption, QTimer* timer, const TickClock& clock);

    const rewrite::RuleBase& lstReglas() const { return rules_; }
    // The failed rule load (step "load rules": the file cannot be read or
    // holds no rule); a failure with an empty step when the load went well or
    // has not happened yet.
    const site::BuildFailure& failure() const { return failure_; }
    // The engine over the rules loaded so far; shared with builds that run
    // off the window's thread.
    std::shared_ptr<const rewrite::RewriteEngine> engine() const { return engine_; }

private:
    QString tag_;                    // the timer's tag, "" at start
    std::int64_t last_tick_ms_ = 0;  // when the last counted tick came
    rewrite::RuleBase rules_;
    site::BuildFailure failure_;
    std::shared_ptr<const rewrite::RewriteEngine> engine_ =
        std::make_shared<const rewrite::RewriteEngine>(rewrite::RuleBase{});
};

}  // namespace quorvane::ui
