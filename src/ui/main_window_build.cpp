// The main window's build: starting it on its own thread, taking what it
// reports on the window's thread, and closing the window while it runs.
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "kit/file_kit.h"
#include "kit/tool_kit.h"
#include "kit/version.h"
#include "rewrite/engine.h"
#include "rewrite/site_rewriting.h"
#include "site/build_checks.h"
#include "site/demo.h"
#include "site/staging.h"
#include "site/variations.h"
#include "ui/article_panel.h"
#include "ui/clickable.h"
#include "ui/instructions_window.h"
#include "ui/main_window_observer.h"
#include "ui/messages.h"
#include "ui/optin_window.h"
#include "ui/quick_rewriter_window.h"
#include "ui/report_message.h"
#include "ui/rule_loading.h"
#include "ui/settings_panel.h"
#include "ui/spintax_area.h"
#include "ui/step_tab.h"
#include "ui/widgets.h"
#include "ui/window_placement.h"
namespace quorvane::ui {

void MainWindow::vbtnLoad_Click() {
    if (building()) return;
    const std::array<site::Slot, site::kSlotCount> chosen = step1_->Slots();
    // The build makes the same check; made here, a slot it would refuse
    // never starts one.
    if (const std::optional<site::BuildReport> refused = site::CheckSlots(chosen)) {
        ui::ShowBuildReport(this, *refused, *services_.messages);
        return;
    }
    cmdDummy->setEnabled(false);
    vbtnLoad->setEnabled(false);
    SetBuildInputsEnabled(false);
    if (chkRewriteArticles->isChecked())
        lblPleaseWait->setText("Please Wait (Rewriting Article)...");
    tmrPleaseWait->start();

    site::BuildRequest request;
    request.program_folder = program_folder_;
    request.settings = step2_->Read();
    request.settings.optinCode = optinCode.toStdString();
    request.settings.rewrite_articles = chkRewriteArticles->isChecked();
    rewrite_options_->ReadInto(&request.settings);
    request.rules_failure = rules_.failure();
    request.slots = chosen;
    request.article_folder = step1_->File1Path().toStdString();
    request.article_files = step1_->File1Names();
    const QString background = step2_->File2FileName();
    if (!background.isEmpty()) {
        request.background = QDir(step2_->File2Path()).filePath(background).toStdString();
    }
    prgBuild->setMaximum(static_cast<int>(site::PagesToWrite(request)));
    prgBuild->setValue(0);
    prgBuild->setVisible(true);
    observer_->Reset();
    // The build draws from a generator of its own, seeded here from the
    // window's, so that no generator is shared between threads and a seeded
    // run stays repeatable.
    build_thread_ = std::thread([request, random = services_.Draw(), engine = rules_.engine(),
                                 observer = observer_.get()]() mutable {
        // The window's engine, indexed once when the rules were loaded.
        const std::unique_ptr<site::BodyRewriter> rewriter =
            rewrite::BodyRewriterOf(engine, request.settings);
        observer->Finished(site::BuildSite(request, random, rewriter.get(), *observer));
    });
}

void MainWindow::TakeFromBuild() {
    // The question runs an event loop of its own, in which further wake-ups
    // arrive; the outer call takes what they bring once it is answered.
    if (taking_) return;
    taking_ = true;
    for (;;) {
        Observer::Taken taken = observer_->Take();
        if (taken.progress) {
            SetProgress(static_cast<int>(taken.progress->first),
                        static_cast<int>(taken.progress->second));
        }
        if (taken.question) {
            observer_->Answer(AskReplace(QString::fromStdString(*taken.question)));
            continue;  // what arrived while the question was open
        }
        taking_ = false;
        if (taken.report) {
            build_thread_.join();  // its last act was handing over the report
            FinishBuild(std::move(*taken.report));
        }
        return;
    }
}

void MainWindow::SetProgress(int done, int total) {
    prgBuild->setMaximum(total);
    prgBuild->setValue(done);
}

bool MainWindow::AskReplace(const QString& question) {
    // The build waits for the answer: while it waits, nothing says it works.
    tmrPleaseWait->stop();
    lblPleaseWait->setVisible(false);
    prgBuild->setVisible(false);
    const bool yes =
        services_.messages->Question(this, "Replace Files", question, ui::MessageIcon::kQuestion);
    // The build works on (or stops) until its report puts the window back.
    tmrPleaseWait->start();
    prgBuild->setVisible(true);
    return yes;
}

void MainWindow::SetBuildInputsEnabled(bool enabled) {
    step1_->SetInputsEnabled(enabled);
    step2_->setEnabled(enabled);
    chkRewriteArticles->setEnabled(enabled);
    rewrite_options_->SetEnabled(enabled);
}

void MainWindow::RestoreAfterBuild() {
    cmdDummy->setEnabled(true);
    vbtnLoad->setEnabled(true);
    SetBuildInputsEnabled(true);
    tmrPleaseWait->stop();
    lblPleaseWait->setVisible(false);
    prgBuild->setVisible(false);
}

void MainWindow::FinishBuild(site::BuildReport report) {
    RestoreAfterBuild();
    if (report.status != site::BuildStatus::kRefused) {
        lstNotFeatured2_ = report.lstNotFeatured2;
    }
    last_report_ = report;
    // "Build Running" no longer holds once the build has ended.
    if (asking_to_close_) services_.messages->CloseQuestion();
    if (close_after_build_) {
        // The user chose to stop and close: no closing message without the window.
        close_after_build_ = false;
        Q_EMIT buildFinished();
        close();
        return;
    }
    ui::ShowBuildReport(this, report, *services_.messages);
    Q_EMIT buildFinished();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!building()) {
        event->accept();
        return;
    }
    // The window never goes away under a running build.
    event->ignore();
    if (close_after_build_ || asking_to_close_) return;  // already stopping or asking
    asking_to_close_ = true;
    const bool stop = services_.messages->Question(this, kBuildRunningTitle, kBuildRunningText,
                                                   ui::MessageIcon::kQuestion);
    asking_to_close_ = false;
    if (!building()) {
        // The build ended while the question was open and closed it: the
        // question is moot, the user's close stands. (A close() from here
        // would be dropped: the window is closing already.)
        event->accept();
        return;
    }
    if (!stop) return;  // keep waiting
    close_after_build_ = true;
    observer_->RequestStop();
}

}  // namespace quorvane::ui
