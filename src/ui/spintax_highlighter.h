#pragma once
// Colours the spintax groups of a text document: every "{...}" group gets a
// light background, a group inside a group a darker one. Works in slices of
// a few milliseconds on the window's thread, so a text of megabytes never
// holds the window up: the first slice runs at once when the text changes,
// the rest when the window is idle.

#include <QColor>
#include <QObject>
#include <cstdint>

class QTextDocument;
class QTimer;

namespace quorvane::ui {

class SpintaxHighlighter : public QObject {
    Q_OBJECT

public:
    // Time one slice may take before it yields to the window.
    static constexpr std::int64_t kSliceNs = 8'000'000;

    explicit SpintaxHighlighter(QTextDocument* document);

    // The background of text at group depth `depth` (1 the outermost group).
    static QColor GroupColour(int depth);

    // True while part of the document still waits to be coloured.
    bool Pending() const { return next_block_ >= 0; }
    // Colours everything that waits, now.
    void Finish();

    // For the benchmark: the longest slice so far and the number of slices.
    std::int64_t LongestSliceNs() const { return longest_slice_ns_; }
    int Slices() const { return slices_; }

private:
    void ContentsChange(int from, int removed, int added);
    // Colours blocks from next_block_ for at most `budget_ns`.
    void RunSlice(std::int64_t budget_ns);

    QTextDocument* document_;
    QTimer* idle_;
    int next_block_ = -1;  // the first block still to colour; -1 when none
    int must_reach_ = -1;  // the last block that changed; past it, stop once a block ends as before
    bool applying_ = false;
    std::int64_t longest_slice_ns_ = 0;
    int slices_ = 0;
};

}  // namespace quorvane::ui
