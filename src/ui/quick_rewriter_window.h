#pragma once
// The Quick Rewriter window: its own rule base and engine, the five article
// slots of the main window, the article, its spintax and a spun preview.

#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>

#include "rewrite/rule_base.h"
#include "ui/rewrite_option_boxes.h"
#include "ui/rule_loading.h"
#include "ui/window_services.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace quorvane::ui {
class SpintaxArea;
class SuggestionList;
}

namespace quorvane::ui {

class QuickRewriterWindow : public QWidget {
    Q_OBJECT

public:
    // `slot_paths` are the article paths of the main window's five slots.
    QuickRewriterWindow(std::filesystem::path program_folder,
                        const std::array<QString, site::kSlotCount>& slot_paths,
                        WindowServices& services, QWidget* parent = nullptr);

    // Handlers.
    void Form_Load(const std::array<QString, site::kSlotCount>& slot_paths);
    void optArticles_Click(int Index);
    void txtArticle_Change();
    void vbtnConvert_Click();
    void vbtnSave_Click();
    // Says "Not Saved" and returns true when `text` is blank and the file at
    // `path` holds something.
    bool RefuseBlankSave(const QString& path, const QString& text);
    void Command1_Click();
    void Timer1_Timer();
    void tmrPleaseWait_Timer();

    const rewrite::RuleBase& lstReglas() const { return rules_.lstReglas(); }

private:
    std::filesystem::path program_folder_;
    WindowServices& services_;
    QLabel* Label1;
    QListWidget* File1;
    QPushButton* vbtnConvert;
    // chkKeepCapitals and chkKeepOriginal, read by "Rewrite Artices".
    std::unique_ptr<ui::RewriteOptionBoxes> rewrite_options_;
    QPushButton* Command1;
    QLabel* lblPleaseWait;
    QLabel* lblSelected;
    std::array<QRadioButton*, site::kSlotCount> optArticles{};
    QPlainTextEdit* txtArticle;
    ui::SpintaxArea* spintax_;
    // The synonyms of a word selected in txtArticle or the spintax box.
    ui::SuggestionList* suggestions_;
    QTimer* Timer1;
    QTimer* tmrPleaseWait;
    ui::WindowRules rules_;
};

}  // namespace quorvane::ui
