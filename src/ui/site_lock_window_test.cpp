// The main window and the staged build: a site another build holds, and the
// old site an interrupted switch left aside.

#include <gtest/gtest.h>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "site/staging.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/messages.h"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;

class RecordedMessages : public ui::Messages {
public:
    void Information(QWidget*, const QString& title, const QString& text) override {
        shown.push_back(title + ": " + text);
    }
    bool Question(QWidget*, const QString& title, const QString& text, ui::MessageIcon) override {
        shown.push_back(title + "? " + text);
        return true;
    }
    QString SaveFileName(QWidget*, const QString&) override { return ""; }
    int RunModal(QDialog*) override { return 0; }
    std::vector<QString> shown;
};

class SiteLockWindowTest : public ::testing::Test {
protected:
    SiteLockWindowTest() : home_(dir_.path() / "home") {
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data", home_, fs::copy_options::recursive);
        ui::SetMessages(&messages_);
    }
    ~SiteLockWindowTest() override {
        window_.reset();
        ui::SetMessages(nullptr);
    }
    void Click(const char* button) {
        QTest::mouseClick(window_->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    void WaitForBuild() {
        QSignalSpy done(window_.get(), &MainWindow::buildFinished);
        if (window_->building()) {
            ASSERT_TRUE(done.wait(30000));
        }
    }

    quorvane::testing::TempDir dir_;
    fs::path home_;
    RecordedMessages messages_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(SiteLockWindowTest, ABuildOfASiteAnotherBuildHoldsIsRefusedInAMessageBox) {
    window_ = std::make_unique<MainWindow>(home_);
    Click("cmdDummy");
    fs::create_directories(home_ / "output");
    site::SiteLock other;
    std::string error;
    ASSERT_EQ(other.TryLock(home_ / "output" / ".template1.lock", &error),
              site::SiteLock::Result::kLocked);
    messages_.shown.clear();
    Click("vbtnLoad");
    WaitForBuild();
    EXPECT_EQ(messages_.shown,
              (std::vector<QString>{"Error: another build of this site is running"}));
    EXPECT_TRUE(window_->findChild<QPushButton*>("vbtnLoad")->isEnabled());
    std::vector<std::string> output;
    for (const auto& e : fs::directory_iterator(home_ / "output"))
        output.push_back(e.path().filename().string());
    EXPECT_EQ(output, std::vector<std::string>{".template1.lock"});
}

TEST_F(SiteLockWindowTest, StartingPutsBackTheOldSiteOfAnInterruptedSwitch) {
    dir_.Write("home/output/.template1.aside/index.html", "the old site");
    dir_.Write("home/output/.template1.staging/index.html", "half of the new one");
    window_ = std::make_unique<MainWindow>(home_);
    EXPECT_EQ(quorvane::testing::ReadAll(home_ / "output" / "template1" / "index.html"),
              "the old site");
    EXPECT_FALSE(fs::exists(home_ / "output" / ".template1.aside"));
    EXPECT_FALSE(fs::exists(home_ / "output" / ".template1.staging"));
}

}  // namespace
}  // namespace quorvane::ui
