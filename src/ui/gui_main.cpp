// The window program: the main window over the program folder. Takes --home
// and --seed through the same option code as the command line.

#include <QApplication>
#include <iostream>

#include "cli/command_options.h"
#include "cli/commands.h"
#include "kit/program_folder.h"
#include "ui/main_window.h"
#include "ui/window_services.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    QApplication::setApplicationName("Quorvane");
    quorvane::cli::CommonOptions options;
    const int status =
        quorvane::cli::ParseWindowOptions(argc, argv, &options, std::cout, std::cerr);
    if (status >= 0) return status;
    // Without --seed the windows' generator falls back on QUORVANE_SEED, else random.
    quorvane::ui::WindowServices services = quorvane::ui::RealWindowServices(options.seed);
    quorvane::ui::MainWindow window(options.program_folder, services);
    window.show();
    return QApplication::exec();
}
