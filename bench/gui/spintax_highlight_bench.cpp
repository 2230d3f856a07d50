// Timed trace of the spintax colouring on a 1 MB text: how long the window is
// held at a time (the longest slice, and the longest gap between two turns of
// the event loop), against the time the whole colouring takes in one go.
// Usage: spintax_highlight_bench [MEGABYTES]

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/spintax_highlighter.h"

namespace {

QString Spintax(std::size_t bytes) {
    std::string text;
    const std::string line =
        "The {quick|fast|{speedy|rapid}} brown fox {jumps|leaps} over the {lazy|idle} dog, "
        "and {then|afterwards} it {runs|{hurries|dashes}} {home|back}.\n";
    while (text.size() < bytes) text += line;
    return QString::fromStdString(text);
}

double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// Runs the event loop until the colouring is done; returns the longest time
// between two turns of the loop.
std::int64_t LongestGapUntilColoured(quorvane::ui::SpintaxHighlighter* highlighter) {
    QElapsedTimer gap;
    gap.start();
    std::int64_t longest = 0;
    while (highlighter->Pending()) {
        QApplication::processEvents();
        longest = std::max<std::int64_t>(longest, gap.nsecsElapsed());
        gap.restart();
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
    const QString text = Spintax(static_cast<std::size_t>(megabytes * (1 << 20)));

    // The whole colouring in one go, as a synchronous highlighter would do it.
    {
        QPlainTextEdit box;
        box.setPlainText(text);
        auto* highlighter = new quorvane::ui::SpintaxHighlighter(box.document());
        QElapsedTimer all;
        all.start();
        highlighter->Finish();
        std::printf("in one go:        %8.1f ms to colour %.1f MB (%d lines)\n",
                    Ms(all.nsecsElapsed()), text.size() / 1048576.0, box.document()->blockCount());
    }

    QPlainTextEdit box;
    box.resize(900, 600);
    box.show();
    auto* highlighter = new quorvane::ui::SpintaxHighlighter(box.document());
    QElapsedTimer clock;
    clock.start();
    box.setPlainText(text);
    const std::int64_t set_ns = clock.nsecsElapsed();
    const std::int64_t gap_ns = LongestGapUntilColoured(highlighter);
    std::printf("text set:         %8.1f ms for setPlainText with the first slice\n", Ms(set_ns));
    std::printf(
        "coloured:         %8.1f ms in %d slices; longest slice %.1f ms; longest event-loop gap "
        "%.1f ms\n",
        Ms(clock.nsecsElapsed()), highlighter->Slices(), Ms(highlighter->LongestSliceNs()),
        Ms(gap_ns));

    // One "{" typed at the top changes the depth of every line below it.
    const int slices_before = highlighter->Slices();
    clock.restart();
    QTextCursor cursor(box.document());
    cursor.insertText("{");
    const std::int64_t key_ns = clock.nsecsElapsed();
    const std::int64_t key_gap_ns = LongestGapUntilColoured(highlighter);
    std::printf(
        "'{' typed at top: %8.1f ms for the keystroke; %8.1f ms to recolour in %d slices; "
        "longest event-loop gap %.1f ms\n",
        Ms(key_ns), Ms(clock.nsecsElapsed()), highlighter->Slices() - slices_before,
        Ms(key_gap_ns));
    return 0;
}
