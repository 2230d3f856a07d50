/*
 * Keeps the group colours in step with edits by storing in each block's user state the group depth
 * at its end, so that a block can be coloured from the state of the one before it. An edit sets
 * the stretch to redo in next_block_ and must_reach_; RunSlice walks on from there and restarts a
 * zero-interval timer until nothing waits. Blocks have to be taken in order, since a block's start
 * depth is its predecessor's end depth.
 */
#include "ui/spintax_highlighter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <array>
#include <limits>

namespace quorvane::ui {
namespace {

// Colours the text of `block`, which starts at group depth `depth`; returns
// the depth at its end. A "}" with no open group is left uncoloured.
int ColourBlock(const QTextBlock& block, int depth, const std::array<QTextCharFormat, 3>& formats) {
    const QString text = block.text();
    QList<QTextLayout::FormatRange> ranges;
    // Depths past the third share its colour, and so one run.
    const auto shade = [](int d) { return std::min(d, 3); };
    // A run ends where the shade changes: "a{b|{c}}" from depth 0 gives 3 characters from 1 in the
    // first colour, 3 from 4 in the second and 1 from 7 in the first.
    int run_start = 0;
    int run_depth = shade(depth);
    auto close_run = [&](int end) {
        if (run_depth > 0 && end > run_start)
            ranges.append({run_start, end - run_start, formats[run_depth - 1]});
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The braces take the colour of the group they open or close.
        int here = depth;
        if (c == u'{') {
            here = ++depth;
        } else if (c == u'}' && depth > 0) {
            here = depth--;
        }
        if (shade(here) != run_depth) {
            close_run(i);
            run_start = i;
            run_depth = shade(here);
        }
    }
    close_run(text.size());
    // Formats set on the layout touch neither the text nor its undo history, but need the range
    // marked dirty in RunSlice to be redrawn.
    block.layout()->setFormats(ranges);
    return depth;
}

}  // namespace

SpintaxHighlighter::SpintaxHighlighter(QTextDocument* document)
    : QObject(document), document_(document), idle_(new QTimer(this)) {
    idle_->setSingleShot(true);
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, [this] { RunSlice(kSliceNs); });
    connect(document_, &QTextDocument::contentsChange, this, &SpintaxHighlighter::ContentsChange);
    if (!document_->isEmpty()) ContentsChange(0, 0, document_->characterCount());
}

QColor SpintaxHighlighter::GroupColour(int depth) {
    static const QColor colours[3] = {QColor(0xdd, 0xeb, 0xfd), QColor(0xb7, 0xd4, 0xfa),
                                      QColor(0x92, 0xbc, 0xf3)};
    return colours[std::clamp(depth, 1, 3) - 1];
}

void SpintaxHighlighter::ContentsChange(int from, int removed, int added) {
    (void)removed;
    if (applying_) return;
    const int first = document_->findBlock(from).blockNumber();
    const int last = document_->findBlock(from + added).blockNumber();
    if (Pending()) {
        // Block numbers past an edit may have moved: colour on to the end.
        next_block_ = std::min(next_block_, std::max(first, 0));
        must_reach_ = document_->blockCount() - 1;
    } else {
        next_block_ = std::max(first, 0);
        // A position past the end finds no block and gives -1, as characterCount() from the
        // constructor does; the whole document is then to be reached.
        must_reach_ = last < 0 ? document_->blockCount() - 1 : last;
    }
    // The first slice at once, so that typing never shows stale colours.
    RunSlice(kSliceNs);
}

void SpintaxHighlighter::Finish() {
    while (Pending()) RunSlice(std::numeric_limits<std::int64_t>::max());
}

void SpintaxHighlighter::RunSlice(std::int64_t budget_ns) {
    if (!Pending()) return;
    QElapsedTimer clock;
    clock.start();
    std::array<QTextCharFormat, 3> formats;
    for (int d = 0; d < 3; ++d) formats[d].setBackground(GroupColour(d + 1));

    QTextBlock block = document_->findBlockByNumber(next_block_);
    const int start = block.isValid() ? block.position() : 0;
    int end = start;
    bool done = !block.isValid();
    while (!done) {
        const QTextBlock previous = block.previous();
        const int depth = previous.isValid() ? std::max(previous.userState(), 0) : 0;
        // A block not coloured before has state -1, which no end depth equals, so new blocks
        // cannot stop the walk early.
        const int before = block.userState();
        const int after = ColourBlock(block, depth, formats);
        block.setUserState(after);
        end = block.position() + block.length();
        const int number = block.blockNumber();
        block = block.next();
        // A "{" typed in a block can raise its end depth from 0 to 1; the blocks below are then
        // redone until one ends as it did before.
        if (!block.isValid() || (number >= must_reach_ && before == after)) {
            done = true;
        } else if (clock.nsecsElapsed() >= budget_ns) {
            // The clock is read after a block is coloured, so a slice moves on by at least one
            // block.
            next_block_ = block.blockNumber();
            break;
        }
    }
    if (done) next_block_ = -1;
    if (end > start) {
        // Makes ContentsChange ignore a change signalled during this call, which would otherwise
        // start another slice from inside this one.
        applying_ = true;
        document_->markContentsDirty(start, end - start);
        applying_ = false;
    }
    ++slices_;
    longest_slice_ns_ = std::max<std::int64_t>(longest_slice_ns_, clock.nsecsElapsed());
    if (Pending()) idle_->start();
}

}  // namespace quorvane::ui
