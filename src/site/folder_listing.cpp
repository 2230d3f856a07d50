/*
 * Lists the regular files of one folder that have a given name ending, in an order that does not
 * depend on how the file system returns them. ListFiles tests the name first and the type second,
 * so a status call is made only for a matching entry whose type is a link or unknown. The names
 * are sorted once, after the folder is closed.
 */
#include "site/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "kit/file_kit.h"
#include "kit/unicode.h"

namespace quorvane::site {

bool EndsWithIgnoringCase(std::string_view name, std::string_view extension) {
    // Keeps the subtraction below from wrapping round when the name is the shorter one.
    if (name.size() < extension.size()) return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char a = tail[i];
        const char b = extension[i];
        // Folds ASCII letters only: 'T' is 84 and becomes 116, 't'. Other bytes must match
        // exactly.
        const char la = (a >= 'A' && a <= 'Z') ? static_cast<char>(a + 32) : a;
        const char lb = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
        if (la != lb) return false;
    }
    return true;
}

void SortNamesIgnoringCase(std::vector<std::string>* names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names->size());
    // The name is moved only inside emplace_back, after LowerCase has built the key from it. Pairs
    // compare by key first and by the original name on a tie, so "A.txt" comes before "a.txt".
    for (std::string& n : *names) keyed.emplace_back(kit::LowerCase(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    names->clear();
    for (auto& k : keyed) names->push_back(std::move(k.second));
}

bool ListFiles(const std::filesystem::path& folder, std::string_view extension,
               std::vector<std::string>* names, std::string* error) {
    names->clear();
    // The entry types of the listing spare a status call for each file.
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        *error = kit::ErrnoText(errno);
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so a value left by an earlier call must be cleared first.
        errno = 0;
        const dirent* e = ::readdir(listing);
        if (e == nullptr) {
            if (errno == 0) break;
            *error = kit::ErrnoText(errno);
            ::closedir(listing);
            return false;
        }
        const std::string_view name = e->d_name;
        if (!EndsWithIgnoringCase(name, extension)) continue;
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Follows links; skips folders.
            struct stat st {};
            // A link that leads nowhere makes fstatat fail and is left out like a folder.
            regular = ::fstatat(::dirfd(listing), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names->emplace_back(name);
    }
    ::closedir(listing);
    SortNamesIgnoringCase(names);
    return true;
}

}  // namespace quorvane::site
