// The main window and the staged build: a site another build holds, and the
// old site an interrupted switch left aside.

#include <gtest/gtest.h>

#include "site/staging.h"
#include "ui/window_test_fixture.h"

namespace quorvane::ui {
namespace {

// The window tests' fixture; each test makes the window it needs.
using SiteLockWindowTest = MainWindowTest;

TEST_F(SiteLockWindowTest, ABuildOfASiteAnotherBuildHoldsIsRefusedInAMessageBox) {
    window_ = std::make_unique<MainWindow>(home_, services_);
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
              (std::vector<QString>{"(!) Error: Another build of this site is running. Wait for "
                                    "it to finish, or choose another template variation."}));
    EXPECT_TRUE(window_->findChild<QPushButton*>("vbtnLoad")->isEnabled());
    std::vector<std::string> output;
    for (const auto& e : fs::directory_iterator(home_ / "output"))
        output.push_back(e.path().filename().string());
    EXPECT_EQ(output, std::vector<std::string>{".template1.lock"});
}

TEST_F(SiteLockWindowTest, StartingPutsBackTheOldSiteOfAnInterruptedSwitch) {
    dir_.Write("home/output/.template1.aside/index.html", "the old site");
    dir_.Write("home/output/.template1.staging/index.html", "half of the new one");
    window_ = std::make_unique<MainWindow>(home_, services_);
    EXPECT_EQ(quorvane::testing::ReadAll(home_ / "output" / "template1" / "index.html"),
              "the old site");
    EXPECT_FALSE(fs::exists(home_ / "output" / ".template1.aside"));
    EXPECT_FALSE(fs::exists(home_ / "output" / ".template1.staging"));
}

}  // namespace
}  // namespace quorvane::ui
