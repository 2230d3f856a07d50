// The window program: the main window over the program folder.

#include <QApplication>
#include <QScreen>

#include "ui/main_window.h"
#include "kit/program_folder.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvane");
    std::string home;
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf("--home");
    if (at >= 0 && at + 1 < args.size()) home = args[at + 1].toStdString();
    quorvane::app::MainWindow window(quorvane::app::ProgramFolder(home));
    if (const QScreen* screen = QApplication::primaryScreen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return QApplication::exec();
}
