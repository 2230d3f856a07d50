// Renders the windows offscreen to PNG files: each step of the main window,
// empty and after "Load Dummy Data", at 1240 x 820 and at 1024 x 700. Usage: quorvane_screenshots
// OUTPUT_DIR

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "kit/program_folder.h"
#include "rewrite/engine.h"
#include "rewrite/rule_base.h"
#include "rewrite/rule_loading.h"
#include "ui/main_window.h"
#include "ui/messages.h"
#include "ui/quick_rewriter_window.h"
#include "ui/spintax_highlighter.h"

namespace {

// Answers every message with OK and every question with Yes.
class QuietMessages : public quorvane::ui::Messages {
public:
    void Information(QWidget*, const QString&, const QString&) override {}
    void Warning(QWidget*, const QString&, const QString&) override {}
    bool Question(QWidget*, const QString&, const QString&, quorvane::ui::MessageIcon) override {
        return true;
    }
    void CloseQuestion() override {}  // every question is answered at once
    QString SaveFileName(QWidget*, const QString&) override { return QString(); }
    int RunModal(QDialog* dialog) override {
        // Shown long enough to be photographed, then closed.
        dialog->show();
        QApplication::processEvents();
        if (shoot) shoot(dialog);
        dialog->reject();
        return QDialog::Rejected;
    }
    std::function<void(QDialog*)> shoot;
};

// A program folder holding only the shipped data beside the program, so
// that the windows show what a user's folder shows (not the build's files).
std::filesystem::path FreshProgramFolder(const QTemporaryDir& dir) {
    namespace fs = std::filesystem;
    const fs::path from = quorvane::kit::ExecutableFolder();
    const fs::path home = dir.path().toStdString();
    for (const char* name : {"template1", "template1_novideo", "template2", "template2_novideo",
                             "appimages", "apparticles", "docs", "rwdb.txt", "rwdb-LICENSE.txt"}) {
        std::error_code ec;
        fs::copy(from / name, home / name, fs::copy_options::recursive, ec);
    }
    return home;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Absolute: the current folder changes below.
    const QString out = QDir(argc > 1 ? QString(argv[1]) : QString("screenshots")).absolutePath();
    QDir().mkpath(out);
    QuietMessages messages;
    quorvane::ui::SetMessages(&messages);
    // In a folder of its own, so that the folder tree shows nothing else.
    QDir().mkpath(QDir::tempPath() + "/quorvane-screenshots");
    const QTemporaryDir home_dir(QDir::tempPath() + "/quorvane-screenshots/home-XXXXXX");
    const std::filesystem::path home = FreshProgramFolder(home_dir);
    // The Quick Rewriter's file list starts in the current folder.
    QDir::setCurrent(QString::fromStdString((home / "apparticles").string()));
    quorvane::ui::MainWindow window(home);
    window.resize(1240, 820);
    window.show();
    QApplication::processEvents();
    auto shoot = [&](const char* name) {
        QApplication::processEvents();
        const QString file = QDir(out).filePath(name);
        window.grab().save(file);
        std::printf("%s\n", file.toUtf8().constData());
    };
    for (int step = 0; step < 3; ++step) {
        window.lblMenu_Click(step);
        shoot(QString("step%1.png").arg(step + 1).toUtf8().constData());
    }
    window.cmdDummy_Click();
    for (int step = 0; step < 3; ++step) {
        window.lblMenu_Click(step);
        shoot(QString("step%1-demo.png").arg(step + 1).toUtf8().constData());
    }
    // The smallest size the windows are made for.
    window.resize(1024, 700);
    for (int step = 0; step < 3; ++step) {
        window.lblMenu_Click(step);
        shoot(QString("step%1-demo-1024x700.png").arg(step + 1).toUtf8().constData());
    }
    window.resize(1240, 820);
    auto shoot_dialog = [&](const char* name) {
        messages.shoot = [&, name](QDialog* dialog) {
            const QString file = QDir(out).filePath(name);
            dialog->grab().save(file);
            std::printf("%s\n", file.toUtf8().constData());
        };
    };
    shoot_dialog("instructions.png");
    window.lblInstructions_Click();
    shoot_dialog("optin.png");
    window.cmdOptin_Click();
    window.Command4_Click();
    if (auto* rewriter = qobject_cast<quorvane::ui::QuickRewriterWindow*>(window.quickRewriter())) {
        rewriter->Timer1_Timer();
        rewriter->optArticles_Click(0);
        rewriter->vbtnConvert_Click();
        rewriter->Timer1_Timer();
        rewriter->Timer1_Timer();
        QApplication::processEvents();
        const QString file = QDir(out).filePath("quick-rewriter.png");
        rewriter->grab().save(file);
        std::printf("%s\n", file.toUtf8().constData());
        // The spintax of the same article in the spintax box, its groups coloured.
        auto* article = rewriter->findChild<QPlainTextEdit*>("txtArticle");
        auto* spintax = rewriter->findChild<QPlainTextEdit*>("txtRewritten");
        if (article != nullptr && spintax != nullptr) {
            std::string reason;
            const quorvane::rewrite::RuleBase rules =
                quorvane::rewrite::LoadRules(home / "rwdb.txt", &reason);
            quorvane::kit::Random random(1);
            spintax->setPlainText(
                QString::fromStdString(quorvane::rewrite::RewriteEngine(rules)
                                           .Reescribir(article->toPlainText().toStdString(), random)
                                           .spintax));
            if (auto* colours = spintax->document()->findChild<quorvane::ui::SpintaxHighlighter*>())
                colours->Finish();
            QApplication::processEvents();
            const QString spintax_file = QDir(out).filePath("quick-rewriter-spintax.png");
            rewriter->grab().save(spintax_file);
            std::printf("%s\n", spintax_file.toUtf8().constData());
        }
        rewriter->close();
    }
    return 0;
}
