#pragma once
// The fixture of the window tests: a main window over a copy of data/ in a
// temporary folder, with every message recorded and every question answered
// from a script.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/messages.h"
#include "ui/step_tab.h"
#include "ui/window_services.h"

// Failing checks print texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace quorvane::ui {

namespace fs = std::filesystem;

class ScriptedMessages : public ui::Messages {
public:
    void Information(QWidget*, const QString& title, const QString& text) override {
        shown.push_back(title + ": " + text);
    }
    // A warning is written with its icon first.
    void Warning(QWidget*, const QString& title, const QString& text) override {
        shown.push_back("(!) " + title + ": " + text);
    }
    bool Question(QWidget*, const QString& title, const QString& text, ui::MessageIcon) override {
        shown.push_back(title + "? " + text);
        return on_question ? on_question(title) : answer;
    }
    void CloseQuestion() override { shown.push_back("Question closed"); }
    QString SaveFileName(QWidget*, const QString& filter) override {
        shown.push_back("Save as " + filter);
        return save_as;
    }
    int RunModal(QDialog* dialog) override {
        shown.push_back("Window " + dialog->windowTitle());
        return modal ? modal(dialog) : QDialog::Rejected;
    }
    std::vector<QString> shown;
    bool answer = true;
    // When set, answers the questions instead of `answer`, given their title.
    std::function<bool(const QString&)> on_question;
    QString save_as;
    std::function<int(QDialog*)> modal;
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        home_ = dir_.path() / "home";
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data", home_, fs::copy_options::recursive);
        // Every test opens its windows as on a first run.
        QSettings(QSettings::UserScope, "Quorvane", "windows").clear();
        window_ = std::make_unique<MainWindow>(home_, services_);
    }
    ~MainWindowTest() override { window_.reset(); }

    template <typename T>
    T* Find(const char* name) {
        T* widget = window_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    QString Text(const char* name) { return Find<QLabel>(name)->text(); }
    QString Button(const char* name) { return Find<QPushButton>(name)->text(); }

    std::vector<bool> Panels() {
        return {Find<QGroupBox>("frMenu0")->isVisibleTo(window_.get()),
                Find<QGroupBox>("frMenu1")->isVisibleTo(window_.get()),
                Find<QGroupBox>("frMenu2")->isVisibleTo(window_.get())};
    }
    std::vector<bool> TabsInactive() {
        std::vector<bool> flags;
        for (const char* t : {"stepTab0", "stepTab1", "stepTab2"}) {
            flags.push_back(Find<ui::StepTab>(t)->property("Inactive").toBool());
        }
        return flags;
    }
    // Shows the window at `width` x `height` with its layout applied.
    void Show(int width, int height) {
        window_->resize(width, height);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QApplication::processEvents();
    }
    // Clicks the item `name` of `list` with the mouse, as a user does.
    static void ClickItem(QListWidget* list, const QString& name) {
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        list->scrollToItem(items[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items[0]).center());
    }
    void WaitForBuild() {
        QSignalSpy done(window_.get(), &MainWindow::buildFinished);
        if (window_->building()) {
            ASSERT_TRUE(done.wait(30000));
        }
    }

    quorvane::testing::TempDir dir_;
    fs::path home_;
    ScriptedMessages messages_;
    std::vector<QUrl> opened_;
    // The windows' services, fresh for each test: scripted messages, the
    // opened addresses recorded, a generator of a fixed seed and a real clock.
    ui::WindowServices services_ = [this] {
        ui::WindowServices services = ui::RealWindowServices(0);
        services.messages = &messages_;
        services.open = [this](const QUrl& url) { opened_.push_back(url); };
        return services;
    }();
    std::unique_ptr<MainWindow> window_;
};

}  // namespace quorvane::ui
