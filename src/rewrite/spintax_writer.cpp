#include "rewrite/spintax_writer.h"

#include "kit/text_kit.h"
#include "rewrite/packing.h"

namespace quorvane::rewrite {

// Twice the text: room for about one group per word before the buffer grows.
SpintaxWriter::SpintaxWriter(std::string_view text, const ScannedText& scan,
                             const GroupTable& groups, const RewriteOptions& options,
                             std::string storage)
    : text_(text),
      scan_(scan),
      groups_(groups),
      options_(options),
      percent_(scan.percent),
      out_(2 * text.size(), std::move(storage)) {}

Dress SpintaxWriter::DressAt(std::size_t start, std::size_t end) const {
    return DressFor(text_.substr(0, start), text_.substr(start + 1, end - 2 - start), options_);
}

// The loop's buffer holds "%%", the protected group and the boundary
// character ("%%" for a blank) where the match stood; written through the
// restoring pass, that gives what the last pass makes of it, whatever "%"
// stands before.
void SpintaxWriter::WriteDressed(const Match& m, std::size_t start, std::size_t end,
                                 Dress dress) {
    std::string group;
    groups_.ForEachProtectedPiece(groups_.Read(GroupOf(m.priority)),
                                  [&](std::string_view piece, std::size_t) { group.append(piece); });
    const std::string matched =
        kit::Replace(text_.substr(start + 1, end - 2 - start), " ", "%%", kit::CompareMode::kExact);
    const char boundary = BoundaryOf(m.priority);
    out_.Write("%%");
    out_.Write(DressGroup(group, matched, dress));
    out_.Write(boundary == ' ' ? std::string_view("%%") : std::string_view(&boundary, 1));
}

void SpintaxWriter::CopyText(std::size_t to) {
    if (percent_) {
        out_.Write(text_.substr(copied_, to - copied_));
    } else {
        out_.Append(text_.substr(copied_, to - copied_), text_.size() - copied_);
    }
}

void SpintaxWriter::WriteRestoring(const Match& m) {
    const std::size_t start = scan_.Original(m.start);
    CopyText(start);
    if (MayNeedDress(start)) {
        const std::size_t end = scan_.Original(m.end);
        const Dress dress = DressAt(start, end);
        if (!dress.plain()) {
            WriteDressed(m, start, end, dress);
            copied_ = end;
            return;
        }
    }
    const GroupTexts group = groups_.Read(GroupOf(m.priority));
    const char boundary = BoundaryOf(m.priority);
    if (out_.pending()) {
        // The "%" before pairs with the group's blank (as "%%"), so the group
        // is restored from its protected text with what comes before it.
        out_.Write("%%");
        groups_.ForEachProtectedPiece(
            group, [&](std::string_view piece, std::size_t) { out_.Write(piece); });
        out_.Write(boundary == ' ' ? std::string_view("%%") : std::string_view(&boundary, 1));
    } else {
        // The group ends in "}", so its "%%" pairs are its own.
        groups_.ForEachRestoredPiece(group, [&](std::string_view piece, std::size_t readable) {
            out_.Append(piece, readable);
        });
        out_.Append(boundary);
    }
    copied_ = scan_.Original(m.end);
}

void SpintaxWriter::AppendShared(std::size_t from, std::size_t start, GroupTexts group,
                                 char boundary) {
    OutputBuffer& buffer = out_.buffer();
    buffer.Append(text_.substr(from, start - from), text_.size() - from);
    groups_.ForEachRestoredPiece(group, [&](std::string_view piece, std::size_t readable) {
        buffer.Append(piece, readable);
    });
    buffer.Append(boundary);
}

// Everything the loop reads is held in locals: its writes through a char
// pointer could otherwise be to anything in memory, the writer's fields too.
void SpintaxWriter::WriteTaken(std::span<const Match> taken) {
    if (percent_) {
        for (const Match& m : taken) WriteRestoring(m);
        return;
    }
    OutputBuffer& buffer = out_.buffer();
    char* to = buffer.cursor();
    const char* limit = buffer.limit();
    const std::string_view text = text_;
    const char* groups = groups_.data();
    const char* groups_end = groups_.end();
    const std::size_t* offsets = scan_.offset.empty() ? nullptr : scan_.offset.data();
    std::size_t from = copied_;
    for (const Match& m : taken) {
        const std::size_t start = offsets != nullptr ? offsets[m.start] : m.start;
        if (MayNeedDress(start)) [[unlikely]] {
            const std::size_t end = offsets != nullptr ? offsets[m.end] : m.end;
            const Dress dress = DressAt(start, end);
            if (!dress.plain()) {
                buffer.Seek(to);
                buffer.Append(text.substr(from, start - from), text.size() - from);
                WriteDressed(m, start, end, dress);
                to = buffer.cursor();
                limit = buffer.limit();
                from = end;
                continue;
            }
        }
        const GroupTexts group = GroupTable::ReadAt(groups, GroupOf(m.priority));
        const std::size_t gap = start - from;
        // A shared group's length has its top bit set, so it always takes
        // this branch too.
        if (static_cast<std::size_t>(limit - to) < gap + group.restored_length + 1 + kBlock)
            [[unlikely]] {
            buffer.Seek(to);
            if (group.shared()) {
                AppendShared(from, start, group, BoundaryOf(m.priority));
                to = buffer.cursor();
                limit = buffer.limit();
                from = offsets != nullptr ? offsets[m.end] : m.end;
                continue;
            }
            buffer.Reserve(gap + group.restored_length + 1);
            to = buffer.cursor();
            limit = buffer.limit();
        }
        CopyPiece(to, text.data() + from, gap, text.size() - from);
        to += gap;
        CopyPiece(to, group.at, group.restored_length,
                  static_cast<std::size_t>(groups_end - group.at));
        to += group.restored_length;
        *to++ = BoundaryOf(m.priority);
        from = offsets != nullptr ? offsets[m.end] : m.end;
    }
    buffer.Seek(to);
    copied_ = from;
}

std::string SpintaxWriter::Finish() {
    CopyText(text_.size());
    return out_.Finish();
}

}  // namespace quorvane::rewrite
