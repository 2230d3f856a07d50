#pragma once
// The main window's observer of a running build, shared by the files of the
// main window (main_window.cpp, main_window_build.cpp); no other file uses it.

#include <QObject>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "site/build.h"
#include "ui/main_window.h"

namespace quorvane::ui {

// The build's side of the hand-off between the build thread and the window's
// thread. The build thread leaves its progress, its one question and its
// report here under a mutex and wakes the window with a queued call; the
// window's thread takes them from here (MainWindow::TakeFromBuild), so every
// value that crosses is guarded by a lock that ThreadSanitizer sees.
class MainWindow::Observer : public site::BuildObserver {
public:
    explicit Observer(MainWindow* window) : window_(window) {}

    // What the window's thread takes in one look.
    struct Taken {
        std::optional<std::pair<std::size_t, std::size_t>> progress;
        std::optional<std::string> question;  // asked and not yet answered
        std::optional<site::BuildReport> report;
    };

    // Called on the window's thread before a build starts.
    void Reset() {
        const std::lock_guard lock(mutex_);
        stop_ = false;
        window_gone_ = false;
        progress_.reset();
        question_.reset();
        question_taken_ = false;
        answer_.reset();
        report_.reset();
    }
    // Called on the window's thread to stop the build.
    void RequestStop() {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Called on the window's thread as the window goes: nobody will answer a
    // question any more, so a build waiting for one is told "no".
    void WindowGone() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            window_gone_ = true;
        }
        answered_.notify_all();
    }
    // The window's thread takes what the build left; a question is handed
    // out once.
    Taken Take() {
        const std::lock_guard lock(mutex_);
        Taken taken;
        taken.progress = std::exchange(progress_, std::nullopt);
        if (question_ && !question_taken_) {
            taken.question = question_;
            question_taken_ = true;
        }
        taken.report = std::exchange(report_, std::nullopt);
        return taken;
    }
    // The window's answer to the question it took.
    void Answer(bool yes) {
        {
            const std::lock_guard lock(mutex_);
            answer_ = yes;
        }
        answered_.notify_all();
    }
    // Called on the build thread with the build's report, as its last act.
    void Finished(site::BuildReport report) {
        {
            const std::lock_guard lock(mutex_);
            report_ = std::move(report);
        }
        Wake();
    }

    bool StopRequested() override {
        const std::lock_guard lock(mutex_);
        return stop_;
    }
    void Progress(std::size_t done, std::size_t total) override {
        {
            const std::lock_guard lock(mutex_);
            progress_ = {done, total};
        }
        Wake();
    }
    bool ConfirmReplace(const std::string& question) override {
        std::unique_lock lock(mutex_);
        if (stop_) return false;  // stopping: replace nothing more
        question_ = question;
        question_taken_ = false;
        answer_.reset();
        lock.unlock();
        Wake();
        lock.lock();
        answered_.wait(lock, [this] { return answer_.has_value() || window_gone_; });
        const bool yes = answer_.value_or(false);
        question_.reset();
        answer_.reset();
        return yes;
    }

private:
    // A queued call by name: it carries no data of the build thread's.
    void Wake() { QMetaObject::invokeMethod(window_, "TakeFromBuild", Qt::QueuedConnection); }

    MainWindow* const window_;
    std::mutex mutex_;
    std::condition_variable answered_;
    bool stop_ = false;
    bool window_gone_ = false;
    std::optional<std::pair<std::size_t, std::size_t>> progress_;
    std::optional<std::string> question_;
    bool question_taken_ = false;
    std::optional<bool> answer_;
    std::optional<site::BuildReport> report_;
};

}  // namespace quorvane::ui
