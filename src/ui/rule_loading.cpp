/*
 * Keeps the progress of a load in tag_: empty before it, "1" just after it, then the last rule
 * count seen.
 */
#include "ui/rule_loading.h"

#include "rewrite/site_rewriting.h"

#include <QLabel>
#include <QTimer>

namespace quorvane::ui {
namespace {

constexpr std::int64_t kTickMs = 500;

}  // namespace

void WindowRules::Tick(const std::filesystem::path& rule_file, QLabel* please_wait,
                       const QString& loading_caption, QTimer* timer, const TickClock& clock) {
    if (tag_.isEmpty()) {
        rewrite::LoadedRules loaded = rewrite::LoadRulesAndEngine(rule_file);
        rules_ = std::move(loaded.rules);
        failure_ = std::move(loaded.failure);
        engine_ = std::move(loaded.engine);
        tag_ = "1";
        please_wait->setText(loading_caption);
        please_wait->setVisible(true);
        last_tick_ms_ = clock();
        // The next tick comes a full interval after the load, not after its start.
        if (timer->isActive()) timer->start();
        return;
    }
    const std::int64_t now = clock();
    // An early tick leaves last_tick_ms_ alone, so short gaps add up: after a load at 0, a tick at
    // 300 is dropped and one at 600 counts.
    if (now - last_tick_ms_ < kTickMs) return;
    last_tick_ms_ = now;
    const QString count = QString::number(rules_.size());
    // With 300 rules the first counted tick stores "300" and the second matches it; a single rule
    // matches "1" at once.
    if (tag_ == count) {
        timer->stop();
        please_wait->setVisible(false);
        please_wait->setText("Please Wait ...");
    } else {
        tag_ = count;
    }
}

}  // namespace quorvane::ui
