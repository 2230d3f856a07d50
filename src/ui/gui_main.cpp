// The window program: the main window over the program folder. Takes --home
// and --seed through the same option code as the command line.

#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "cli/window_options.h"
#include "kit/program_folder.h"
#include "ui/main_window.h"
#include "ui/window_services.h"

namespace {

// While Qt starts: its messages are held back, and when no window system
// can be reached (no display, one that cannot be opened) Qt's fatal error
// becomes the command line's message and exit status, not an abort.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) return;
    (void)text;
    std::cerr << quorvane::cli::NoDisplayMessage("quorvane-gui") << std::flush;
    std::_Exit(quorvane::cli::kExitRefused);
}

}  // namespace

int main(int argc, char** argv) {
    quorvane::cli::CommonOptions options;
    // --help, --version and bad options need no display: they are read
    // first, letting Qt's own options pass.
    int status =
        quorvane::cli::ParseWindowOptions(argc, argv, &options, std::cout, std::cerr, true);
    if (status >= 0) return status;
    const QtMessageHandler before = qInstallMessageHandler(StartupMessages);
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    qInstallMessageHandler(before);
    QApplication::setApplicationName("Quorvane");
    options = {};
    status = quorvane::cli::ParseWindowOptions(argc, argv, &options, std::cout, std::cerr);
    if (status >= 0) return status;
    // Without --seed the windows' generator falls back on QUORVANE_SEED, else random.
    quorvane::ui::WindowServices services = quorvane::ui::RealWindowServices(options.seed);
    quorvane::ui::MainWindow window(options.program_folder, services);
    window.show();
    return QApplication::exec();
}
