/*
 * Copies a folder tree in two phases: it first walks the source and records folders and files,
 * then creates the folders and writes the files. Nothing is written until the walk has ended, so
 * the question about replacing can be settled once for the whole list. Problems are gathered in
 * one vector; only an unusable source or destination root ends the copy early.
 */
#include "site/copy_tree.h"

#include <algorithm>
#include <system_error>

#include "kit/file_kit.h"
#include "site/staging.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;

struct PlannedFile {
    fs::path from;
    fs::path to;
    bool exists;
};

}  // namespace

std::vector<CopyProblem> CopyTree(const fs::path& source, const fs::path& destination,
                                  const CopyOptions& options) {
    std::vector<CopyProblem> problems;
    std::error_code ec;
    // The canonical root has its own links resolved, so the canonical link targets below can be
    // compared with it.
    const fs::path root = fs::canonical(source, ec);
    if (ec) {
        problems.push_back({source, ec.message()});
        return problems;
    }

    std::vector<fs::path> folders;  // relative to the source
    std::vector<PlannedFile> files;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        problems.push_back({source, ec.message()});
        return problems;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            problems.push_back({it->path(), ec.message()});
            break;
        }
        const fs::path rel = it->path().lexically_relative(root);
        if (it.depth() == 0 &&
            std::find(options.skip_top_level.begin(), options.skip_top_level.end(), rel.string()) !=
                options.skip_top_level.end()) {
            continue;
        }
        std::error_code type_ec;
        // This test comes first because is_directory and is_regular_file follow links and would
        // let a link pass as its target.
        if (it->is_symlink(type_ec)) {
            // Resolving fails for a dangling link and also for links that form a loop.
            const fs::path target = fs::canonical(it->path(), type_ec);
            if (type_ec) {
                problems.push_back(
                    {it->path(), "skipped: a link that leads nowhere (" + type_ec.message() + ")"});
                continue;
            }
            if (!IsInside(target, root)) {
                problems.push_back(
                    {it->path(), "skipped: a link that leads out of the template folder"});
                continue;
            }
            if (!fs::is_regular_file(target, type_ec)) {
                problems.push_back({it->path(), "skipped: a link to a folder"});
                continue;
            }
            // The directory iterator does not descend into links, so this is
            // a link to a file inside the template: copy the file's content.
        } else if (it->is_directory(type_ec)) {
            folders.push_back(rel);
            continue;
        } else if (!it->is_regular_file(type_ec)) {
            problems.push_back({it->path(), "skipped: not a regular file"});
            continue;
        }
        const fs::path to = destination / rel;
        std::error_code exists_ec;
        // symlink_status looks at the entry itself, so even a dangling link at the destination
        // counts as existing and leads to the question.
        files.push_back({it->path(), to, fs::exists(fs::symlink_status(to, exists_ec))});
    }

    fs::create_directories(destination, ec);
    if (ec) {
        problems.push_back({destination, "cannot create the folder: " + ec.message()});
        return problems;
    }
    // Nothing is written through a symbolic link of the destination that
    // leads out of it.
    constexpr const char* kLeadsOut = "skipped: its folder is a link that leads out of the site";
    // The walk yields a parent before its children, and recording folders separately means that
    // empty ones are created too.
    for (const fs::path& rel : folders) {
        if (!StaysInside(destination / rel, destination)) {
            problems.push_back({destination / rel, kLeadsOut});
            continue;
        }
        std::error_code dir_ec;
        fs::create_directories(destination / rel, dir_ec);
        if (dir_ec)
            problems.push_back(
                {destination / rel, "cannot create the folder: " + dir_ec.message()});
    }

    const bool any_existing =
        std::any_of(files.begin(), files.end(), [](const PlannedFile& f) { return f.exists; });
    // The callback runs at most once, and only when some planned file already exists. With no
    // callback set, existing files are replaced.
    const bool replace = !any_existing || !options.confirm_replace || options.confirm_replace();

    std::size_t done = 0;
    for (const PlannedFile& f : files) {
        if (f.exists && !replace) {
            ++done;
            continue;
        }
        std::string bytes;
        std::string reason;
        // Files below a folder rejected above are still in the list, so the check is repeated for
        // each file's parent, and each is reported by its own path.
        if (!StaysInside(f.to.parent_path(), destination)) {
            problems.push_back({f.to, kLeadsOut});
        } else if (!kit::ReadFileBytes(f.from, &bytes, &reason)) {
            problems.push_back({f.from, "cannot read: " + reason});
        } else if (!kit::SaveBytesFile(f.to, bytes, &reason)) {
            problems.push_back({f.to, "cannot write: " + reason});
        }
        ++done;
        if (options.progress) options.progress(done, files.size());
    }
    return problems;
}

}  // namespace quorvane::site
