#pragma once
// Reading and writing whole text files.
//
// Text files are read as UTF-8 (a UTF-8 byte-order mark is dropped), as UTF-16
// when they start with a UTF-16 byte-order mark, and otherwise, when the bytes
// are not valid UTF-8, as Windows-1252. Everything is written as UTF-8 without
// a byte-order mark. Saving writes a temporary file beside the target and
// renames it over the target, so a failed save never destroys the old file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kit/huge_pages.h"

namespace quorvane::kit {

// Turns the bytes of a text file into UTF-8 text as described above.
std::string DecodeText(std::string_view bytes);
// The same, reusing the storage of `bytes` when they are the text already.
std::string DecodeText(std::string&& bytes);
// Whether `bytes` are the text already: UTF-8 without a byte order mark.
bool IsTextAsIs(std::string_view bytes);
// Decodes the bytes in `text` where they stand, copying only when they are
// not the text already. Throws std::bad_alloc.
void DecodeTextInPlace(HugeString* text);

// The lines of a text: CRLF, LF and a lone CR each end one line; a last line
// without a line break counts, an empty text has no line.
std::vector<std::string> SplitLines(std::string_view text);

// Why a file that was read could not be held in memory.
inline constexpr const char* kNoMemory = "there is not enough memory to hold it";

// The largest file the program reads whole: 256 MB.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

// Why the file at `path` cannot be read whole as a regular file: "" when it
// is one (or does not exist: opening it then gives the reason), otherwise
// "is a folder, not a file", "is a pipe (FIFO), not a regular file", "is a
// device, not a regular file", ... Never opens the file, so it never blocks.
std::string NotARegularFile(const std::filesystem::path& path);

// Reads the whole file at `path` into `bytes`. Only regular files of at most
// kMaxFileBytes are read: a pipe, a device or a folder is refused without
// blocking, a larger file before any byte is read. On failure returns false
// and sets `error` to the reason ("No such file or directory", "is a folder,
// not a file", "is larger than 256 MB, the largest file read", "there is not
// enough memory to hold it").
bool ReadFileBytes(const std::filesystem::path& path, std::string* bytes, std::string* error);

// The system's text for the error number `err` ("No such file or directory").
std::string ErrnoText(int err);

// Reads and decodes the whole text file at `path` into `text`; memory that
// runs out while decoding is a failure with the reason, never an exception.
bool LoadTextFile(const std::filesystem::path& path, std::string* text, std::string* error);
// The same into memory of huge pages (huge_pages.h): for a text of megabytes
// that is read once and worked through, such as the rewrite command's input.
bool LoadTextFile(const std::filesystem::path& path, HugeString* text, std::string* error);

// Appends the lines of the text file at `path` to `lines`.
bool LoadLinesFile(const std::filesystem::path& path, std::vector<std::string>* lines,
                   std::string* error);

// Writes `text` to `path` atomically, replacing an existing file (whose
// permissions the new file keeps). On failure the old file is unchanged, no
// temporary file is left, and `error` holds the reason.
bool SaveTextFile(const std::filesystem::path& path, std::string_view text, std::string* error);

// The same for any bytes.
bool SaveBytesFile(const std::filesystem::path& path, std::string_view bytes, std::string* error);

}  // namespace quorvane::kit
