#include "rewrite/rule_base.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "kit/file_kit.h"
#include "kit/text_kit.h"
#include "kit/tool_kit.h"
#include "kit/unicode.h"

namespace quorvane::rewrite {

RuleBase::RuleBase(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) text_.append(line).push_back('\n');
    IndexLines();
}

bool RuleBase::Load(const std::filesystem::path& path, std::string* error) {
    text_.clear();
    lines_.clear();
    given_back_ = 0;
    given_back_lines_ = 0;
    ignored_lines_ = 0;
    // The file kit opens only regular files, without waiting on a pipe.
    if (!kit::LoadTextFile(path, &text_, error)) return false;
    try {
        IndexLines();
    } catch (const std::bad_alloc&) {
        text_.clear();
        lines_.clear();
        *error = kit::kNoMemory;
        return false;
    }
    return true;
}

void RuleBase::IndexLines() {
    // Lines end at a line feed, a carriage return or both (as kit::SplitLines
    // cuts them); a last line without an end counts.
    std::size_t start = 0;
    const std::size_t n = text_.size();
    auto keep = [&](std::size_t end) {
        const std::string_view line = std::string_view(text_).substr(start, end - start);
        if (line.find('\0') != std::string_view::npos) {
            ++ignored_lines_;
        } else {
            lines_.push_back(
                {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)});
        }
    };
    if (n >= 0xFFFFFFFFu) throw std::bad_alloc();
    // Room for every line at once: a file ends its lines with line feeds,
    // carriage returns or both, so the larger count is its number of lines.
    // Grown by doubling, the index would be copied a dozen times.
    const auto feeds = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
    const auto returns = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\r'));
    lines_.reserve(std::max(feeds, returns) + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text_[i];
        if (c != '\n' && c != '\r') continue;
        keep(i);
        if (c == '\r' && i + 1 < n && text_[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) keep(n);
    // Lines with a NUL, or line ends of both kinds, leave room unused.
    if (lines_.capacity() - lines_.size() > lines_.size() / 8) lines_.shrink_to_fit();
}

namespace {

// Gives back the whole pages of [data + *given, data + upto), once they make
// a quarter of a megabyte (each call costs a system call); *given grows to
// the last. The pages read as zeros if touched again.
void GiveBackPages(const void* data, std::size_t upto, std::size_t* given) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (base + *given + page - 1) / page * page;
    const std::uintptr_t to = (base + upto) / page * page;
    if (to < from + (std::uintptr_t{1} << 18)) return;
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    *given = to - base;
}

}  // namespace

void RuleBase::GiveBackLinesBefore(std::size_t i) {
    if (i >= lines_.size()) return;
    // Nothing reads the lines before i again: neither their text nor where
    // they stand.
    GiveBackPages(text_.data(), lines_[i].begin, &given_back_);
    GiveBackPages(lines_.data(), i * sizeof(Line), &given_back_lines_);
}

std::vector<std::string> RuleBase::lstReglas() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) lines.emplace_back(line(i));
    return lines;
}

std::vector<std::string> SplitRuleIntoTerms(std::string_view rule) {
    if (rule.empty() || rule.front() != '{' || rule.back() != '}') return {};
    std::string bare = kit::Replace(rule, "{", "", 1);
    bare = kit::Replace(bare, "}", "", 1);
    return kit::SplitToList(bare, '|');
}

std::string RuleWithoutTerm(std::string_view rule, std::string_view term) {
    const std::string t = kit::LowerCase(term);
    std::string g = kit::Replace(rule, "{" + t + "|", "{", 1);
    g = kit::Replace(g, "|" + t + "|", "|", 1);
    g = kit::Replace(g, "|" + t + "}", "}", 1);
    return g;
}

bool WritesOnlyTypographicApostrophes(std::string_view text) {
    return text.find('\'') == std::string_view::npos &&
           text.find(kTypographicApostrophe) != std::string_view::npos;
}

void WriteApostrophesTypographic(std::string* text) {
    if (text->find('\'') == std::string::npos) return;
    *text = kit::Replace(*text, "'", kTypographicApostrophe, kit::CompareMode::kExact);
}

}  // namespace quorvane::rewrite
