/*
 * Checks decoding, line splitting, loading and saving against real files in a temporary folder.
 * Decoding and line splitting run from tables of input and expected result; the loading and saving
 * tests set up a folder, a pipe, missing permissions or a size limit and compare the exact reason
 * text. Output strings often start as "old", so that a call which fails to clear or replace them
 * shows.
 */
#include "kit/file_kit.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quorvane::kit {
namespace {

using quorvane::testing::ReadAll;
using quorvane::testing::TempDir;

TEST(FileKitDecode, Table) {
    // The surrogate pair row holds the units D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 is
    // 0x1F600, which takes the four bytes F0 9F 98 80.
    const struct {
        const char* name;
        // A std::string and not a pointer, since the UTF-16 rows hold zero bytes and so state
        // their length. Literals are split where the next letter is a hex digit, which the escape
        // before it would swallow.
        std::string bytes;
        std::string want;
    } cases[] = {
        {"utf-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"utf-8 with BOM",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         "caf\xC3\xA9"},
        {"utf-16 LE with BOM",
         std::string("\xFF\xFE"
                     "c\0a\0f\0\xE9\0",
                     10),
         "caf\xC3\xA9"},
        {"utf-16 BE with BOM", std::string("\xFE\xFF\0c\0a\0f\0\xE9", 10), "caf\xC3\xA9"},
        {"utf-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"utf-16 lone surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
        {"cp1252 curly quotes",
         "\x93Hi\x94 it\x92s \x80"
         "5",
         "\xE2\x80\x9CHi\xE2\x80\x9D it\xE2\x80\x99s \xE2\x82\xAC"
         "5"},
        {"invalid utf-8 is cp1252", "caf\xE9", "caf\xC3\xA9"},
        {"cp1252 undefined byte kept",
         "a\x81"
         "b",
         "a\xC2\x81"
         "b"},
        {"empty", "", ""},
        {"CR only kept raw", "a\rb\r", "a\rb\r"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The row is const, so this picks the overload taking a view; the one that reuses storage
        // is reached through the std::string load below.
        EXPECT_EQ(DecodeText(c.bytes), c.want) << c.name;
        // Read from a file, into a string and into huge pages alike.
        const auto path = dir.Write("case.txt", c.bytes);
        std::string text;
        HugeString huge = "old";
        std::string error;
        ASSERT_TRUE(LoadTextFile(path, &text, &error)) << c.name << ": " << error;
        ASSERT_TRUE(LoadTextFile(path, &huge, &error)) << c.name << ": " << error;
        EXPECT_EQ(text, c.want) << c.name;
        EXPECT_EQ(std::string_view(huge), c.want) << c.name;
    }
}

TEST(FileKitLines, Table) {
    using Lines = std::vector<std::string>;
    // A break ends a line and does not start one, so "one\n" is a single line. In "\r\r\n" the
    // first CR ends an empty line and the CR LF pair ends a second one.
    const struct {
        std::string text;
        Lines want;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\rb\n", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\r\n", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.want) << c.text;
}

TEST(FileKitLoad, ReportsWhyItFailed) {
    TempDir dir;
    std::filesystem::create_directory(dir / "x.txt");
    std::string text = "old";
    std::string error;
    EXPECT_FALSE(LoadTextFile(dir / "missing.txt", &text, &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(text, "");
    // Opening a folder for reading succeeds, so this refusal comes from the type check on the open
    // descriptor.
    EXPECT_FALSE(LoadTextFile(dir / "x.txt", &text, &error));
    EXPECT_EQ(error, "is a folder, not a file");
    HugeString huge = "old";
    EXPECT_FALSE(LoadTextFile(dir / "missing.txt", &huge, &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_TRUE(huge.empty());
    if (::geteuid() != 0) {  // root reads everything
        const auto locked = dir.Write("locked.txt", "secret");
        ::chmod(locked.c_str(), 0);
        EXPECT_FALSE(LoadTextFile(locked, &text, &error));
        EXPECT_EQ(error, "Permission denied");
    }
}

TEST(FileKitLoad, OnlyRegularFilesOfAtMost256MegabytesAreRead) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.txt");
    // Nobody writes to this pipe, so a blocking open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    // A sparse file: its size is checked before any byte is read.
    const auto big = dir.Write("big.txt", "");
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxFileBytes) + 1), 0);
    const auto edge = dir.Write("edge.txt", "");
    ASSERT_EQ(::truncate(edge.c_str(), 1 << 20), 0);
    const struct {
        std::filesystem::path path;
        std::string reason;  // "" when it is read
    } cases[] = {
        {dir / "folder.txt", "is a folder, not a file"},
        {dir / "pipe.txt", "is a pipe (FIFO), not a regular file"},
        {"/dev/zero", "is a device, not a regular file"},
        {"/dev/null", "is a device, not a regular file"},
        {big, "is larger than 256 MB, the largest file read"},
        {edge, ""},
    };
    for (const auto& c : cases) {
        // NotARegularFile looks at the type and not at the size, so the row that is too large
        // expects "" here and its reason only from ReadFileBytes.
        EXPECT_EQ(NotARegularFile(c.path), c.reason.rfind("is larger", 0) == 0 ? "" : c.reason)
            << c.path;
        std::string bytes = "old";
        std::string error;
        EXPECT_EQ(ReadFileBytes(c.path, &bytes, &error), c.reason.empty()) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
        if (!c.reason.empty()) {
            EXPECT_EQ(bytes, "") << c.path;
        }
        std::string text;
        EXPECT_EQ(LoadTextFile(c.path, &text, &error), c.reason.empty()) << c.path;
    }
    EXPECT_EQ(NotARegularFile(dir / "missing.txt"), "");
}

TEST(FileKitLoad, AFileHoldingMoreThanItsSizeSaysIsReadWhole) {
    // The files of /proc give their size as 0 and hold text all the same,
    // as a file that grows while it is read does.
    const std::filesystem::path path = "/proc/self/maps";
    std::string bytes;
    std::string error;
    // With a stated size of 0 the buffer starts at one byte and doubles as it fills: 2, 4, 8. The
    // early stop applies only to sizes above 0, so reading goes on until a read returns nothing.
    ASSERT_TRUE(ReadFileBytes(path, &bytes, &error)) << error;
    // Every line of the map is whole, and the last one ends the file.
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_NE(bytes.find("[stack]"), std::string::npos);
}

TEST(FileKitLoad, LinesAppendToWhatTheListHolds) {
    TempDir dir;
    // The mark must be dropped before the split, or the first line would begin with it; the last
    // line has no break and still counts.
    const auto file = dir.Write("r.txt", "\xEF\xBB\xBF{a|b}\r\n{c|d}");
    std::vector<std::string> lines = {"kept"};
    std::string error;
    ASSERT_TRUE(LoadLinesFile(file, &lines, &error)) << error;
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "{a|b}", "{c|d}"}));
}

TEST(FileKitSave, ReplacesAtomicallyAndKeepsPermissions) {
    TempDir dir;
    const auto file = dir.Write("a.txt", "old text");
    ::chmod(file.c_str(), 0600);
    std::string error;
    ASSERT_TRUE(SaveTextFile(file, "new \xC3\xA9", &error)) << error;
    EXPECT_EQ(ReadAll(file), "new \xC3\xA9");
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // One entry means that the temporary file became a.txt and none is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileKitSave, LongestNamesCanBeSaved) {
    TempDir dir;
    const std::string name =
        std::string(250, 'n') + ".html";  // 255 bytes, the most a name may have
    std::string error;
    // The temporary name takes only the first 200 bytes of this one: 1 + 200 + 10 is 211 bytes,
    // where the whole name would make 266.
    ASSERT_TRUE(SaveTextFile(dir / name, "page", &error)) << error;
    EXPECT_EQ(ReadAll(dir / name), "page");
}

TEST(FileKitSave, FailureLeavesTheOldFile) {
    TempDir dir;
    const auto file = dir.Write("sub/a.txt", "original");
    std::string error;
    // The target is a folder.
    std::filesystem::create_directory(dir / "folder.txt");
    EXPECT_FALSE(SaveTextFile(dir / "folder.txt", "x", &error));
    EXPECT_EQ(error, "is a folder, not a file");
    // The folder does not exist.
    EXPECT_FALSE(SaveTextFile(dir / "nowhere" / "a.txt", "x", &error));
    EXPECT_EQ(error, "No such file or directory");
    // No room for the temporary file: the folder is read-only.
    if (::geteuid() != 0) {
        ::chmod((dir / "sub").c_str(), 0555);
        EXPECT_FALSE(SaveTextFile(file, "new", &error));
        EXPECT_EQ(error, "Permission denied");
        EXPECT_EQ(ReadAll(file), "original");
    }
    EXPECT_FALSE(SaveTextFile("", "x", &error));
    EXPECT_EQ(error, "no file name given");
}

TEST(FileKitSave, AFullDiskLeavesTheOldFile) {
    TempDir dir;
    const auto file = dir.Write("a.txt", "original");
    // A file size limit stands in for a disk that fills up; it holds for root too.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Only the soft limit goes down; the hard one stays, so the old value can be set again without
    // privileges.
    small.rlim_cur = 4096;
    // SIGXFSZ would end the process by default; ignored, it lets the write fail with EFBIG.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    // The first 4096 bytes fit and the next write fails. The result is checked after the limit is
    // lifted, since the limit holds for the whole process.
    const bool saved = SaveTextFile(file, std::string(100'000, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(ReadAll(file), "original");
    // The partly written temporary file has been removed again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace quorvane::kit
