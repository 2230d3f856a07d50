#pragma once
// Writing the spintax (README, "Writing the output"): the text between the
// taken matches as it stands, each taken match as its term's group and
// boundary character, all as the loop's last pass ("%%" to blank) leaves it.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kit/huge_pages.h"
#include "rewrite/dressing.h"
#include "rewrite/group_table.h"
#include "rewrite/overlap.h"
#include "rewrite/text_scan.h"

namespace quorvane::rewrite {

// Most pieces of the output are a few words or one group: a piece of up to
// kBlock bytes is copied as one fixed block where its source may be read that
// far, since a copy of variable length costs a branch per size class. Sixty-
// four bytes: one cache line, and longer than nearly every group.
inline constexpr std::size_t kBlock = 64;
static_assert(GroupTable::kPadding >= kBlock,
              "a group at the table's end must be readable as a block");

// Copies `size` bytes; `readable`: how many bytes from `from` on may be read.
// The destination must have room for a block.
inline void CopyPiece(char* to, const char* from, std::size_t size, std::size_t readable) {
    if (size <= kBlock && readable >= kBlock) {
        std::memcpy(to, from, kBlock);
    } else {
        std::memcpy(to, from, size);
    }
}

// A growing output buffer over a string, cut to size at the end, with room
// for a block past what is written.
class OutputBuffer {
public:
    // The string's bytes are opened (and zero-filled, as a string must) a
    // step at a time as they are written, so that they are written while
    // still in the cache, not filled once and fetched again. 64 KB: well
    // inside the second-level cache.
    static constexpr std::size_t kStep = 64 * 1024;

    // `storage`: a string whose memory is used again (its bytes are not kept).
    explicit OutputBuffer(std::size_t capacity, std::string storage = {})
        : data_(std::move(storage)) {
        data_.clear();
        const std::size_t had = data_.capacity();
        data_.reserve(std::max<std::size_t>(capacity, 4 * kBlock));
        if (data_.capacity() != had) kit::AdviseHugePages(data_.data(), data_.capacity());
    }

    // `readable`: how many bytes from text.data() on may be read.
    void Append(std::string_view text, std::size_t readable) {
        Reserve(text.size());
        CopyPiece(data_.data() + used_, text.data(), text.size(), readable);
        used_ += text.size();
    }
    void Append(char c) {
        Reserve(1);
        data_[used_++] = c;
    }

    // Room for `size` more bytes, and a block past them.
    void Reserve(std::size_t size) {
        if (data_.size() - used_ < size + kBlock) [[unlikely]]
            Open(size);
    }

    // For a run of pieces written straight through a pointer: where the next
    // byte goes and where the open bytes end, then where the run stopped.
    char* cursor() { return data_.data() + used_; }
    const char* limit() const { return data_.data() + data_.size(); }
    void Seek(const char* cursor) { used_ = static_cast<std::size_t>(cursor - data_.data()); }

    std::string Take() {
        data_.resize(used_);
        used_ = 0;
        return std::move(data_);
    }

private:
    [[gnu::noinline]] void Open(std::size_t size) {
        if (data_.capacity() - used_ < size + kBlock) {
            data_.reserve(std::max(data_.capacity() * 2, used_ + size + kBlock));
            kit::AdviseHugePages(data_.data(), data_.capacity());
        }
        data_.resize(
            std::min(data_.capacity(), std::max(data_.size() + kStep, used_ + size + kBlock)));
    }

    std::string data_;
    std::size_t used_ = 0;
};

// Writes text with every "%%", from left to right, turned into a blank, as
// the loop's last pass does over the whole buffer. No character but "%"
// lower-cases to "%", so the pass's ignoring of case changes nothing.
class BlankRestorer {
public:
    explicit BlankRestorer(std::size_t size, std::string storage = {})
        : out_(size, std::move(storage)) {}

    void Write(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            if (pending_) {
                pending_ = false;
                if (text[pos] == '%') {
                    out_.Append(' ');
                    ++pos;
                    continue;
                }
                out_.Append('%');
            }
            const void* hit = std::memchr(text.data() + pos, '%', text.size() - pos);
            if (hit == nullptr) {
                out_.Append(text.substr(pos), text.size() - pos);
                return;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            out_.Append(text.substr(pos, at - pos), text.size() - pos);
            pending_ = true;
            pos = at + 1;
        }
    }

    // A "%" written last, which the next byte may pair.
    bool pending() const { return pending_; }
    // Appends text that needs no restoring, when nothing is pending.
    void Append(std::string_view text, std::size_t readable) { out_.Append(text, readable); }
    void Append(char c) { out_.Append(c); }
    OutputBuffer& buffer() { return out_; }

    std::string Finish() {
        if (pending_) out_.Append('%');
        pending_ = false;
        return out_.Take();
    }

private:
    OutputBuffer out_;
    bool pending_ = false;
};

// The output of one run: the text, with each taken match replaced.
class SpintaxWriter {
public:
    // `text` and `scan` (its scan), `groups` and `options` must outlive the
    // writer; the output is written into the memory of `storage`.
    SpintaxWriter(std::string_view text, const ScannedText& scan, const GroupTable& groups,
                  const RewriteOptions& options, std::string storage = {});

    // Writes the text up to each match, then the match's group and boundary
    // character. The matches are in text order, after any written before.
    void WriteTaken(std::span<const Match> taken);

    // Writes the rest of the text and returns the output.
    std::string Finish();

private:
    // The text from copied_ to `to`, as it stands.
    void CopyText(std::size_t to);
    // A match, and the text before it, in a text with a "%".
    void WriteRestoring(const Match& m);
    // Whether the match whose blank stands at `start` of the text may need its
    // group dressed: the first byte of its text says no for most matches.
    bool MayNeedDress(std::size_t start) const {
        const auto first = static_cast<unsigned char>(text_[start + 1]);
        return options_.keep_original || static_cast<unsigned>(first - 'A') < 26u || first >= 0x80;
    }
    // The dress of the match from `start` (its blank) to `end` (after its
    // boundary character) of the text.
    Dress DressAt(std::size_t start, std::size_t end) const;
    // A match's group dressed, through the last pass as the loop makes it.
    [[gnu::noinline]] void WriteDressed(const Match& m, std::size_t start, std::size_t end,
                                        Dress dress);
    // A group cut as it is written, and the text before it.
    [[gnu::noinline]] void AppendShared(std::size_t from, std::size_t start, GroupTexts group,
                                        char boundary);

    std::string_view text_;
    const ScannedText& scan_;
    const GroupTable& groups_;
    const RewriteOptions& options_;
    // Only a text with a "%" needs the last pass over its own bytes.
    bool percent_;
    BlankRestorer out_;
    std::size_t copied_ = 0;  // of the text, written up to here
};

}  // namespace quorvane::rewrite
