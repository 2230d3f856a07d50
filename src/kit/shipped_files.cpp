// Filling the program folder from the shipped data: the manifest of the
// shipped versions last offered, and each shipped file brought in.
#include "kit/program_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "kit/file_kit.h"
#include "kit/folder_access.h"

namespace quorvane::kit {
namespace fs = std::filesystem;
namespace {

// The names that a fill writes, by folder: every shipped file, the rule base
// offered beside the user's and the manifest.
std::map<fs::path, std::set<std::string>> NamesWritten(const std::vector<fs::path>& files) {
    std::map<fs::path, std::set<std::string>> names;
    // The empty path is the program folder itself. It is also what parent_path() gives for a
    // top-level file such as rwdb.txt, so those names join this set.
    names[fs::path()] = {kShippedManifest, std::string(kRuleFileName) + ".new"};
    for (const fs::path& relative : files)
        names[relative.parent_path()].insert(relative.filename().string());
    return names;
}

// Sixteen hex digits, a dash and the byte count: no bytes at all give "cbf29ce484222325-0". The
// count lets SizeOfHash rule a file out unread. Another form would match no entry of existing
// manifests, and files nobody touched would count as changed once a newer version ships.
std::string Hash(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;  // 64-bit FNV-1a
    // Unsigned, since a plain char of 0x80 or more may be negative and would then flip the upper
    // bits of the hash as well.
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return std::string(text) + "-" + std::to_string(bytes.size());
}

using Manifest = std::map<std::string, std::string>;  // relative path -> hash

// The size of the file that `hash` was made of.
std::uintmax_t SizeOfHash(const std::string& hash) {
    const std::size_t dash = hash.rfind('-');
    // Text without a dash was not made by Hash; as size 0 it can match just an empty file.
    if (dash == std::string::npos) return 0;
    return std::strtoull(hash.c_str() + dash + 1, nullptr, 10);
}

// Lines "HASH PATH"; a missing or unreadable manifest, or one past
// kManifestLimit, is an empty one.
Manifest ReadManifest(int root) {
    Manifest manifest;
    std::string bytes, error;
    // The error text is dropped on purpose: with no records, files that differ from the shipped
    // ones count as the user's and are kept.
    if (!ReadPlainAt(root, kShippedManifest, &bytes, &error, kManifestLimit)) return manifest;
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        if (space == std::string::npos || space + 1 >= line.size()) continue;
        // The first space divides the line, as a hash has none while a path may: "H my file.txt"
        // records "my file.txt". Of two lines for one path the later holds.
        manifest[line.substr(space + 1)] = line.substr(0, space);
    }
    return manifest;
}

// The map is sorted by path, so equal manifests give equal text. ReadManifest skips the two
// heading lines by their '#'.
std::string ManifestText(const Manifest& manifest) {
    std::string text =
        "# The shipped files last offered to this folder, with their hashes. A file whose\n"
        "# hash still matches is one you have not changed, and takes newer shipped versions.\n";
    for (const auto& [path, hash] : manifest) text += hash + " " + path + "\n";
    return text;
}

// The plain files of the shipped data, relative and sorted; links are skipped.
bool ListShipped(const fs::path& shipped, std::vector<fs::path>* files, std::string* error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(shipped, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // The link is asked about first, because is_regular_file follows it and would answer for
        // its target.
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        const fs::path relative = it->path().lexically_relative(shipped);
        // A newline in a name would break the manifest's form of one line per file, so such files
        // are not shipped.
        if (relative.string().find('\n') == std::string::npos) files->push_back(relative);
    }
    if (ec) {
        *error = "cannot read the shipped data '" + shipped.string() + "': " + ec.message();
        return false;
    }
    // The iterator's order is unspecified; sorting gives the notices a fixed one.
    std::sort(files->begin(), files->end());
    return true;
}

// Brings one shipped file into the folder (see SetUpProgramFolder).
void BringIn(int root, const fs::path& shipped, const fs::path& relative, Manifest* manifest,
             ProgramFolderSetup* setup) {
    const std::string key = relative.generic_string();
    std::string source, error;
    {
        const Fd fd(::open((shipped / relative).c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.ok() || !ReadWhole(fd.get(), &source)) {
            setup->notices.push_back("cannot read the shipped file '" +
                                     (shipped / relative).string() + "': " + ErrnoText(errno));
            // The record stays as it was, so the next start tries this file again.
            return;
        }
    }
    const std::string shipped_hash = Hash(source);
    const auto recorded = manifest->find(key);
    // True when this very version was dealt with at an earlier start. It silences notices but does
    // not stop a missing file from being copied.
    const bool offered = recorded != manifest->end() && recorded->second == shipped_hash;
    const Fd dir = OpenFolderBelow(root, relative.parent_path(), &error);
    if (!dir.ok()) {
        if (!offered) setup->notices.push_back("left '" + key + "' alone: " + error);
        (*manifest)[key] = shipped_hash;
        return;
    }
    const std::string name = relative.filename().string();

    struct stat st {};
    // The link itself is looked at, so one that points nowhere counts as present and is not
    // replaced by a copy.
    const bool missing =
        ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    std::string current;
    if (!missing && S_ISLNK(st.st_mode)) error = "it is a link";
    // A plain file whose size is neither the shipped version's nor the one
    // recorded is changed, and is not read: the user's files may be large.
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    // With 20 bytes shipped and 13 recorded, a user's file of 3 GB is settled here, while one of
    // 13 bytes must be read, as it may be the untouched older version.
    const bool sized_apart = !missing && S_ISREG(st.st_mode) && size != source.size() &&
                             (recorded == manifest->end() || size != SizeOfHash(recorded->second));
    const bool readable = sized_apart || (!missing && !S_ISLNK(st.st_mode) &&
                                          ReadPlainAt(dir.get(), name, &current, &error));
    // A file set apart by its size gets an empty hash, which cannot equal the shipped one, and so
    // ends up among the changed files.
    const std::string current_hash = readable && !sized_apart ? Hash(current) : "";
    const bool untouched =
        readable && recorded != manifest->end() && current_hash == recorded->second;

    // The order matters: what cannot be read is left alone first, then a file already equal to the
    // shipped one is recorded without a write, and only then is anything copied.
    if (!missing && !readable) {
        if (!offered) setup->notices.push_back("left '" + key + "' alone: " + error);
        (*manifest)[key] = shipped_hash;
    } else if (readable && current_hash == shipped_hash) {
        (*manifest)[key] = shipped_hash;
    } else if (missing || untouched) {
        // Recorded only after the write succeeds, so a failed copy is tried again at the next
        // start.
        if (!WriteReplacingAt(dir.get(), name, source, &error)) {
            setup->notices.push_back("cannot copy '" + key + "' into the program folder: " + error);
            return;
        }
        (*manifest)[key] = shipped_hash;
    } else if (!offered) {
        // Changed by the user (or of unknown origin): kept. The newer shipped
        // version is offered once.
        if (key == kRuleFileName) {
            if (!WriteReplacingAt(dir.get(), name + ".new", source, &error)) {
                setup->notices.push_back("cannot write '" + key +
                                         ".new' into the program folder: " + error);
                // Not recorded, so the offer is repeated at the next start.
                return;
            }
            setup->notices.push_back("kept your changed " + key +
                                     "; the shipped rule base is beside it as " + key + ".new");
        } else {
            setup->notices.push_back("kept your changed '" + key + "'; the shipped version is '" +
                                     (shipped / relative).string() + "'");
        }
        (*manifest)[key] = shipped_hash;
    }
}

}  // namespace

ProgramFolderSetup SetUpProgramFolder(const ProgramFolderPlace& place) {
    ProgramFolderSetup setup;
    if (place.shipped.empty()) return setup;
    std::error_code ec;
    // The link is not followed, so a program folder that is itself a link counts as existing, even
    // when its target is gone.
    const bool existed = fs::exists(fs::symlink_status(place.folder, ec));
    // Must be found out before the folder is created, or a new folder would look like an empty one
    // that was already there.
    const bool was_empty =
        existed && fs::is_directory(place.folder, ec) && fs::is_empty(place.folder, ec) && !ec;
    fs::create_directories(place.folder, ec);
    // The helpers below get this descriptor, not the path, so they keep to the same folder even if
    // the path comes to name another one meanwhile.
    Fd root(::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (ec || !root.ok()) {
        setup.error = "cannot create the program folder '" + place.folder.string() +
                      "': " + (ec ? ec.message() : ErrnoText(errno));
        return setup;
    }
    std::vector<fs::path> files;
    std::string error;
    // Listed before anything is copied: shipped data that cannot be read in full is an error, not
    // a partial fill.
    if (!ListShipped(place.shipped, &files, &error)) {
        setup.error = error;
        return setup;
    }
    if (!existed || was_empty) {
        setup.notices.push_back((existed ? "filled the program folder '"
                                         : "created the program "
                                           "folder '") +
                                place.folder.string() + "' from the shipped data");
    }
    // A fill that was stopped (killed, the machine off) left its temporary files.
    for (const auto& [folder, names] : NamesWritten(files))
        RemoveLeftTemporaries(root.get(), folder, names);
    // Records of files that are no longer shipped stay in the manifest, as nothing here removes
    // them.
    Manifest manifest = ReadManifest(root.get());
    const Manifest before = manifest;
    // A file that fails adds a notice and the loop goes on, so one bad file does not hold up the
    // others.
    for (const fs::path& relative : files)
        BringIn(root.get(), place.shipped, relative, &manifest, &setup);
    // Written last, and only when a record changed. If the fill stops before this, the files
    // already copied equal the shipped ones, and the next start just records them.
    if (manifest != before &&
        !WriteReplacingAt(root.get(), kShippedManifest, ManifestText(manifest), &error)) {
        setup.notices.push_back(std::string("cannot write '") + kShippedManifest +
                                "' into the program folder: " + error);
    }
    return setup;
}

}  // namespace quorvane::kit
