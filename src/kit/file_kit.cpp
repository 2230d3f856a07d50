#include "kit/file_kit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "kit/huge_pages.h"
#include "kit/unicode.h"

namespace quorvane::kit {
namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; the five bytes the code page leaves
// undefined map to the C1 control of the same number, so nothing is lost.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unit_at = [&](std::size_t k) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return big_endian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t k = 0; k < units; ++k) {
        char32_t u = unit_at(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char32_t low = unit_at(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;  // a lone surrogate
        AppendUtf8(out, u);
    }
    if (bytes.size() % 2 != 0) AppendUtf8(out, 0xFFFD);  // a cut-off last unit
    return out;
}

std::string DecodeCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else if (b < 0xA0) {
            AppendUtf8(out, kCp1252High[b - 0x80]);
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

constexpr const char* kTooLarge = "is larger than 256 MB, the largest file read";

// "" for a regular file, otherwise what it is instead.
std::string FileTypeProblem(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// Read once: changing the umask to read it is not safe while other threads
// create files.
mode_t ProcessUmask() {
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

}  // namespace

std::string ErrnoText(int err) { return std::strerror(err); }

std::string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        if (IsValidUtf8(bytes)) return std::string(bytes);
        return DecodeCp1252(bytes);
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return DecodeUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return DecodeUtf16(bytes.substr(2), true);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return DecodeCp1252(bytes);
}

bool IsTextAsIs(std::string_view bytes) {
    return bytes.substr(0, 3) != "\xEF\xBB\xBF" && IsValidUtf8(bytes);
}

std::string DecodeText(std::string&& bytes) {
    // UTF-8 without a byte order mark, the usual case, is already the text.
    if (IsTextAsIs(bytes)) return std::move(bytes);
    return DecodeText(std::string_view(bytes));
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string NotARegularFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    return FileTypeProblem(st.st_mode);
}

namespace {

// ReadFileBytes into a std::string or a HugeString (for LoadTextFile).
template <class Bytes>
bool ReadFileInto(const std::filesystem::path& path, Bytes* bytes, std::string* error) {
    bytes->clear();
    // O_NONBLOCK: opening a pipe that no one writes to returns at once, and
    // the type check below refuses it before any read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = ErrnoText(errno);
        return false;
    }
    auto fail = [&](std::string reason) {
        *error = std::move(reason);
        ::close(fd);
        bytes->clear();
        bytes->shrink_to_fit();
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(ErrnoText(errno));
    if (std::string problem = FileTypeProblem(st.st_mode); !problem.empty()) return fail(problem);
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) return fail(kTooLarge);
    try {
        // Read straight into the text: room for the whole file and one byte
        // more, so that the read that finds its end needs no more room.
        bytes->reserve(static_cast<std::size_t>(st.st_size) + 1);
        // Huge-page memory is advised when it is allocated.
        if constexpr (std::is_same_v<Bytes, std::string>)
            AdviseHugePages(bytes->data(), bytes->capacity());
        bytes->resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t have = 0;
        for (;;) {
            if (have == bytes->size()) {
                // A file that grows while it is read is held to the same limit.
                if (have > kMaxFileBytes) return fail(kTooLarge);
                bytes->resize(std::min<std::size_t>(have * 2, kMaxFileBytes + 1));
            }
            const ssize_t got = ::read(fd, bytes->data() + have, bytes->size() - have);
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return fail(ErrnoText(errno));
            }
            if (got == 0) break;
            have += static_cast<std::size_t>(got);
            // A read that stopped short at the size the file had when it was
            // opened is at its end: the read that would find it is spared
            // (one system call in five of an article's). A short read before
            // that size (a network or FUSE file system may return one) and
            // a file that reports no size (as /proc does) read on to the end.
            if (have < bytes->size() && have == static_cast<std::size_t>(st.st_size) &&
                st.st_size > 0)
                break;
        }
        if (have > kMaxFileBytes) return fail(kTooLarge);
        bytes->resize(have);
    } catch (const std::bad_alloc&) {
        return fail(kNoMemory);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool ReadFileBytes(const std::filesystem::path& path, std::string* bytes, std::string* error) {
    return ReadFileInto(path, bytes, error);
}

void DecodeTextInPlace(HugeString* text) {
    if (!IsTextAsIs(*text)) text->assign(DecodeText(std::string_view(*text)));
}

bool LoadTextFile(const std::filesystem::path& path, HugeString* text, std::string* error) {
    if (!ReadFileInto(path, text, error)) return false;
    try {
        DecodeTextInPlace(text);
    } catch (const std::bad_alloc&) {
        text->clear();
        *error = kNoMemory;
        return false;
    }
    return true;
}

bool LoadTextFile(const std::filesystem::path& path, std::string* text, std::string* error) {
    text->clear();
    std::string bytes;
    if (!ReadFileBytes(path, &bytes, error)) return false;
    try {
        *text = DecodeText(std::move(bytes));
    } catch (const std::bad_alloc&) {
        text->clear();
        *error = kNoMemory;
        return false;
    }
    return true;
}

bool LoadLinesFile(const std::filesystem::path& path, std::vector<std::string>* lines,
                   std::string* error) {
    std::string text;
    if (!LoadTextFile(path, &text, error)) return false;
    try {
        std::vector<std::string> more = SplitLines(text);
        lines->insert(lines->end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    } catch (const std::bad_alloc&) {
        *error = kNoMemory;
        return false;
    }
    return true;
}

bool SaveTextFile(const std::filesystem::path& path, std::string_view text, std::string* error) {
    return SaveBytesFile(path, text, error);
}

bool SaveBytesFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    if (path.empty() || !path.has_filename()) {
        *error = "no file name given";
        return false;
    }
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        *error = "is a folder, not a file";
        return false;
    }
    std::filesystem::path temp = path;
    // The temporary name stays within the 255 bytes a name may have.
    temp.replace_filename("." + path.filename().string().substr(0, 200) + ".tmpXXXXXX");
    std::string name = temp.string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *error = ErrnoText(errno);
        return false;
    }
    auto fail = [&](int err) {
        *error = ErrnoText(err);
        ::close(fd);
        ::unlink(name.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    mode_t mode = 0644;
    if (replacing) {
        mode = old.st_mode & 07777;
    } else {
        mode = 0666 & ~ProcessUmask();
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (::close(fd) != 0) {
        *error = ErrnoText(errno);
        ::unlink(name.c_str());
        return false;
    }
    if (::rename(name.c_str(), path.c_str()) != 0) {
        *error = ErrnoText(errno);
        ::unlink(name.c_str());
        return false;
    }
    return true;
}

}  // namespace quorvane::kit
