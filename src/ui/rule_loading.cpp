#include "ui/rule_loading.h"

#include "rewrite/rule_loading.h"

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
        std::string reason;
        rules_ = rewrite::LoadRules(rule_file, &reason);
        failure_ = {};
        if (!reason.empty()) failure_ = {site::kLoadRulesStep, rule_file.string(), reason};
        engine_ = std::make_shared<const rewrite::RewriteEngine>(rules_);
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
