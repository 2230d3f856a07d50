#include "ui/rule_loading.h"

#include <QLabel>
#include <QTimer>

namespace quorvane::ui {

void RuleLoadingTick(QString* tag, rewrite::RuleBase* rules, const std::filesystem::path& rule_file,
                     QLabel* please_wait, const QString& loading_caption, QTimer* timer) {
    if (tag->isEmpty()) {
        std::string error;
        rules->Load(rule_file, &error);
        *tag = "1";
        please_wait->setText(loading_caption);
        please_wait->setVisible(true);
        return;
    }
    const QString count = QString::number(rules->lstReglas().size());
    if (*tag == count) {
        timer->stop();
        please_wait->setVisible(false);
        please_wait->setText("Please Wait ...");
    } else {
        *tag = count;
    }
}

}  // namespace quorvane::ui
