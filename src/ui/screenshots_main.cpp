// Renders the windows offscreen to PNG files: each step of the main window,
// empty and after "Load Dummy Data", at 1240 x 820; then every window as it
// opens on a 1024 x 700 and on a 1366 x 768 screen. Usage: quorvane_screenshots
// OUTPUT_DIR

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "kit/program_folder.h"
#include "rewrite/engine.h"
#include "rewrite/rule_base.h"
#include "rewrite/site_rewriting.h"
#include "ui/main_window.h"
#include "ui/messages.h"
#include "ui/quick_rewriter_window.h"
#include "ui/spintax_highlighter.h"
#include "ui/window_services.h"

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
                             "appimages", "apparticles", "docs", quorvane::kit::kRuleFileName,
                             "rwdb-LICENSE.txt", quorvane::kit::kSuggestionFileName}) {
        std::error_code ec;
        fs::copy(from / name, home / name, fs::copy_options::recursive, ec);
    }
    return home;
}

// Saves `widget` as `name` in `out` and prints the file's path.
void Save(QWidget* widget, const QString& out, const QString& name) {
    QApplication::processEvents();
    const QString file = QDir(out).filePath(name);
    widget->grab().save(file);
    std::printf("%s\n", file.toUtf8().constData());
}

// The Quick Rewriter of `window` on the first slot's article, then with its
// spintax in the spintax box, saved as `name`.png and `name`-spintax.png.
void ShootQuickRewriter(quorvane::ui::MainWindow& window, const std::filesystem::path& home,
                        const QString& out, const QString& name, const QString& suffix) {
    window.Command4_Click();
    auto* rewriter = qobject_cast<quorvane::ui::QuickRewriterWindow*>(window.quickRewriter());
    if (rewriter == nullptr) return;
    rewriter->Timer1_Timer();
    rewriter->optArticles_Click(0);
    rewriter->vbtnConvert_Click();
    rewriter->Timer1_Timer();
    rewriter->Timer1_Timer();
    Save(rewriter, out, name + suffix + ".png");
    // The spintax of the same article in the spintax box, its groups coloured.
    auto* article = rewriter->findChild<QPlainTextEdit*>("txtArticle");
    auto* spintax = rewriter->findChild<QPlainTextEdit*>("txtRewritten");
    if (article != nullptr && spintax != nullptr) {
        const quorvane::rewrite::LoadedRules loaded =
            quorvane::rewrite::LoadRulesAndEngine(quorvane::rewrite::RuleFile(home));
        quorvane::kit::Random random(1);
        spintax->setPlainText(QString::fromStdString(
            loaded.engine->Reescribir(article->toPlainText().toStdString(), random).spintax));
        if (auto* colours = spintax->document()->findChild<quorvane::ui::SpintaxHighlighter*>())
            colours->Finish();
        Save(rewriter, out, name + "-spintax" + suffix + ".png");
        // The synonyms of a word selected in the spintax box: the first of
        // these common words that stands outside the groups.
        const QString text = spintax->toPlainText();
        for (const char* word : {"important", "big", "good", "help", "easy", "quickly", "small"}) {
            const QRegularExpression alone(QString("(?<![{|\\w])%1(?![|}\\w])").arg(word));
            const QRegularExpressionMatch match = alone.match(text);
            if (!match.hasMatch()) continue;
            QTextCursor cursor(spintax->document());
            cursor.setPosition(static_cast<int>(match.capturedStart()));
            cursor.setPosition(static_cast<int>(match.capturedEnd()), QTextCursor::KeepAnchor);
            spintax->setTextCursor(cursor);
            spintax->centerCursor();
            Save(rewriter, out, name + "-suggestions" + suffix + ".png");
            break;
        }
    }
    rewriter->close();
}

// The instructions and opt-in windows of `window`, saved as they open.
void ShootDialogs(quorvane::ui::MainWindow& window, QuietMessages& messages, const QString& out,
                  const QString& suffix) {
    auto shoot_dialog = [&](const QString& name) {
        messages.shoot = [&out, name](QDialog* dialog) { Save(dialog, out, name); };
    };
    shoot_dialog("instructions" + suffix + ".png");
    window.lblInstructions_Click();
    shoot_dialog("optin" + suffix + ".png");
    window.cmdOptin_Click();
    messages.shoot = nullptr;
}

// A file naming the offscreen platform's screens: 1920 x 1080 (primary),
// 1024 x 700 and 1366 x 768 side by side. Qt 6.4's offscreen platform reads
// it through QT_QPA_PLATFORM="offscreen:configfile=FILE".
QByteArray WriteScreens(const QString& file) {
    QFile screens(file);
    if (screens.open(QIODevice::WriteOnly)) {
        screens.write(R"({"screens": [
            {"name": "1920x1080", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
            {"name": "1024x700", "x": 1920, "y": 0, "width": 1024, "height": 700, "logicalDpi": 96},
            {"name": "1366x768", "x": 2944, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96}]})");
    }
    return "offscreen:configfile=" + file.toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
    QDir().mkpath(QDir::tempPath() + "/quorvane-screenshots");
    const QTemporaryDir scratch(QDir::tempPath() + "/quorvane-screenshots/screens-XXXXXX");
    qputenv("QT_QPA_PLATFORM", WriteScreens(scratch.filePath("screens.json")));
    // The windows remember nothing of the user's runs and leave nothing in them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    QApplication app(argc, argv);
    // Absolute: the current folder changes below.
    const QString out = QDir(argc > 1 ? QString(argv[1]) : QString("screenshots")).absolutePath();
    QDir().mkpath(out);
    QuietMessages messages;
    quorvane::ui::WindowServices services = quorvane::ui::RealWindowServices(std::nullopt);
    services.messages = &messages;
    // In a folder of its own, so that the folder tree shows nothing else.
    const QTemporaryDir home_dir(QDir::tempPath() + "/quorvane-screenshots/home-XXXXXX");
    const std::filesystem::path home = FreshProgramFolder(home_dir);
    // The Quick Rewriter's file list starts in the current folder.
    QDir::setCurrent(QString::fromStdString((home / "apparticles").string()));
    {
        quorvane::ui::MainWindow window(home, services);
        window.resize(1240, 820);
        window.show();
        for (int step = 0; step < 3; ++step) {
            window.lblMenu_Click(step);
            Save(&window, out, QString("step%1.png").arg(step + 1));
        }
        window.cmdDummy_Click();
        for (int step = 0; step < 3; ++step) {
            window.lblMenu_Click(step);
            Save(&window, out, QString("step%1-demo.png").arg(step + 1));
        }
        ShootDialogs(window, messages, out, "");
        ShootQuickRewriter(window, home, out, "quick-rewriter", "");
    }
    // Every window as it opens on the small screens, placed by itself.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() != "1024x700" && screen->name() != "1366x768") continue;
        QSettings(QSettings::UserScope, "Quorvane", "windows").clear();  // a first run
        const QString suffix = "-" + screen->name();
        quorvane::ui::MainWindow window(home, services);
        window.move(screen->geometry().topLeft());  // a window stands on the screen that holds it
        window.show();
        window.cmdDummy_Click();
        for (int step = 0; step < 3; ++step) {
            window.lblMenu_Click(step);
            Save(&window, out, QString("step%1-demo%2.png").arg(step + 1).arg(suffix));
        }
        ShootDialogs(window, messages, out, suffix);
        ShootQuickRewriter(window, home, out, "quick-rewriter", suffix);
    }
    return 0;
}
