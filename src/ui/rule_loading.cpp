#include "ui/rule_loading.h"

#include <QLabel>
#include <QTimer>

namespace quorvane::ui {

void WindowRules::Tick(const std::filesystem::path& rule_file, QLabel* please_wait,
                       const QString& loading_caption, QTimer* timer) {
    if (tag_.isEmpty()) {
        std::string error;
        failure_ = {};
        if (!rules_.Load(rule_file, &error)) {
            failure_ = {site::kLoadRulesStep, rule_file.string(), error};
        } else if (rules_.lstReglas().empty()) {
            failure_ = {site::kLoadRulesStep, rule_file.string(), site::kNoRulesReason};
        }
        engine_ = std::make_shared<const rewrite::RewriteEngine>(rules_);
        tag_ = "1";
        please_wait->setText(loading_caption);
        please_wait->setVisible(true);
        return;
    }
    const QString count = QString::number(rules_.lstReglas().size());
    if (tag_ == count) {
        timer->stop();
        please_wait->setVisible(false);
        please_wait->setText("Please Wait ...");
    } else {
        tag_ = count;
    }
}

}  // namespace quorvane::ui
