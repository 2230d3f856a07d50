#include "ui/rule_loading.h"

#include "rewrite/site_rewriting.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace quorvane::ui {
namespace {

constexpr std::int64_t kTickMs = 500;

TickClock& Clock() {
    static TickClock clock;
    return clock;
}

std::int64_t Now() {
    if (Clock()) return Clock()();
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

}  // namespace

void SetTickClock(TickClock clock) { Clock() = std::move(clock); }

void WindowRules::Tick(const std::filesystem::path& rule_file, QLabel* please_wait,
                       const QString& loading_caption, QTimer* timer) {
    if (tag_.isEmpty()) {
        rewrite::LoadedRules loaded = rewrite::LoadRulesAndEngine(rule_file);
        rules_ = std::move(loaded.rules);
        failure_ = std::move(loaded.failure);
        engine_ = std::move(loaded.engine);
        tag_ = "1";
        please_wait->setText(loading_caption);
        please_wait->setVisible(true);
        last_tick_ms_ = Now();
        // The next tick comes a full interval after the load, not after its start.
        if (timer->isActive()) timer->start();
        return;
    }
    const std::int64_t now = Now();
    if (now - last_tick_ms_ < kTickMs) return;
    last_tick_ms_ = now;
    const QString count = QString::number(rules_.size());
    if (tag_ == count) {
        timer->stop();
        please_wait->setVisible(false);
        please_wait->setText("Please Wait ...");
    } else {
        tag_ = count;
    }
}

}  // namespace quorvane::ui
