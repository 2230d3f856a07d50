// The main of the window tests: a QApplication on three offscreen screens.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    // Three screens side by side, the first one primary: the window tests open
    // windows on each. Qt 6.4's offscreen platform reads its screens from a
    // JSON file named by the "configfile" option (QT_QPA_PLATFORM=
    // "offscreen:configfile=FILE"); its available area is the whole screen.
    const QTemporaryDir scratch;
    QFile screens(scratch.filePath("screens.json"));
    if (!screens.open(QIODevice::WriteOnly)) return 2;
    screens.write(R"({"screens": [
        {"name": "1920x1080", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
        {"name": "1366x768", "x": 1920, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
        {"name": "1024x700", "x": 3286, "y": 0, "width": 1024, "height": 700, "logicalDpi": 96}]})");
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toUtf8());
    // The windows remember where they were in a folder of the test's own,
    // never in the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
