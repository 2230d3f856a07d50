#pragma once
// The main window: the banner, the step tabs, the three step panels on one
// spot, "Load Dummy Data", "Close", and the build.

#include <QPointer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rewrite/rule_base.h"
#include "site/build.h"
#include "ui/rewrite_option_boxes.h"
#include "ui/rule_loading.h"
#include "ui/window_services.h"

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quorvane::ui {
class ArticlePanel;
class SettingsPanel;
class SpintaxArea;
class SuggestionList;
class StepTab;
}  // namespace quorvane::ui

namespace quorvane::ui {

// Asked when the window is closed while a build runs.
inline constexpr const char* kBuildRunningTitle = "Build Running";
inline constexpr const char* kBuildRunningText =
    "The site is still being built. Stop the build and close the window? The site that was there "
    "before the build is left as it was. Choose No to keep waiting.";

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // `program_folder` holds the templates, images, demo articles and rules.
    MainWindow(std::filesystem::path program_folder, WindowServices& services,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Handlers.
    void Form_Load();
    void lblMenu_Click(int Index);
    void Timer1_Timer();
    void tmrPleaseWait_Timer();
    void vbtnLoad_Click();
    void Command1_Click();
    void Command2_Click();
    void cmdDummy_Click();
    void Command4_Click();
    void lblInstructions_Click();
    void cmdOptin_Click();
    // The spintax panel's "Save": asks where, writes, ignores every error.
    void vbtnSave_Click();

    ui::ArticlePanel* articlePanel() const { return step1_; }
    ui::SettingsPanel* settingsPanel() const { return step2_; }

    // The hidden worker state.
    const std::vector<std::string>& lstNotFeatured2() const { return lstNotFeatured2_; }
    const rewrite::RuleBase& lstReglas() const { return rules_.lstReglas(); }
    QString optinCode;
    // True while a build runs off the window's thread.
    bool building() const { return build_thread_.joinable(); }
    // The report of the last build that ran.
    const std::optional<site::BuildReport>& lastReport() const { return last_report_; }

    // The Quick Rewriter window while it is open.
    QWidget* quickRewriter() const { return quick_rewriter_; }

Q_SIGNALS:
    void buildFinished();

protected:
    // While a build runs, asks whether to stop it; the window stays until the
    // build has stopped, then closes without the closing message.
    void closeEvent(QCloseEvent* event) override;

private:
    class Observer;
    // Takes the progress, the question and the report the build thread left
    // in the observer; the build thread calls it, queued, after each.
    Q_INVOKABLE void TakeFromBuild();
    // Enables or disables everything the build reads.
    void SetBuildInputsEnabled(bool enabled);
    void FinishBuild(site::BuildReport report);
    void RestoreAfterBuild();
    bool AskReplace(const QString& question);
    void SetProgress(int done, int total);

    std::filesystem::path program_folder_;
    WindowServices& services_;
    QLabel* lblAppName;
    QLabel* lblBy;
    QLabel* lblPleaseWait;
    QLabel* lblInstructions;
    std::array<ui::StepTab*, 3> stepTab{};
    std::array<QLabel*, 3> lblMenu{};
    QPushButton* cmdDummy;
    std::array<QGroupBox*, 3> frMenu{};
    QPushButton* Command2;
    ui::ArticlePanel* step1_;
    ui::SettingsPanel* step2_;
    QCheckBox* chkRewriteArticles;
    // chkKeepCapitals and chkKeepOriginal, under chkRewriteArticles.
    std::unique_ptr<ui::RewriteOptionBoxes> rewrite_options_;
    QPushButton* vbtnLoad;
    QPushButton* Command1;
    QProgressBar* prgBuild;
    QTimer* Timer1;
    QTimer* tmrPleaseWait;

    std::vector<std::string> lstNotFeatured2_;
    ui::WindowRules rules_;
    std::unique_ptr<Observer> observer_;
    // The thread of the running build, joinable until its report is taken
    // (or the window goes): whether a build runs is whether it is joinable.
    std::thread build_thread_;
    bool taking_ = false;
    // The window was asked to close during a build and closes when it ends.
    bool close_after_build_ = false;
    // "Build Running" is open; a build that ends meanwhile closes it.
    bool asking_to_close_ = false;
    std::optional<site::BuildReport> last_report_;
    QPointer<QWidget> quick_rewriter_;
    ui::SpintaxArea* spintax_panel_;
    ui::SuggestionList* suggestions_;  // beside a word selected in the spintax panel
};

}  // namespace quorvane::ui
