// The window program: the main window over the program folder.

#include <QApplication>
#include <QScreen>

#include <iostream>

#include "app/main_window.h"
#include "app/program_folder.h"

int main(int argc, char** argv) {
    // Must exist before any widget, and before arguments() is read.
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvane");
    std::string home;
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf("--home");
    // A --home that is the last word has no value, so home stays empty.
    if (at >= 0 && at + 1 < args.size()) home = args[at + 1].toStdString();
    // Notices about the program folder go to standard error, like the command's.
    const quorvane::app::ProgramFolderPlace place =
        quorvane::app::LocateProgramFolder(home, quorvane::app::CurrentFolderEnvironment());
    const quorvane::app::ProgramFolderSetup setup = quorvane::app::SetUpProgramFolder(place);
    for (const std::string& notice : setup.notices) std::cerr << "quorvane-gui: " << notice << "\n";
    // A setup error is only printed; the window still opens on place.folder.
    if (!setup.error.empty()) std::cerr << "quorvane-gui: " << setup.error << "\n";
    quorvane::app::MainWindow window(place.folder);
    // There may be no primary screen. Otherwise the window's middle goes to the middle of the free
    // area: with that at (960, 540), an 800 by 600 window moves to (561, 241).
    if (const QScreen* screen = QApplication::primaryScreen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return QApplication::exec();
}
