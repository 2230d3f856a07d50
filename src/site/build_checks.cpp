#include "site/build_checks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "kit/file_kit.h"
#include "site/site_address.h"
#include "site/staging.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;

// "" when the link at `link` resolves inside `base`, otherwise the refusal.
std::string CheckLink(const fs::path& link, const fs::path& base) {
    std::error_code ec;
    // Resolved from the link's own text: a link whose target is missing
    // still says where a write through it would go.
    fs::path target = fs::read_symlink(link, ec);
    if (!ec) target = fs::weakly_canonical(link.parent_path() / target, ec);
    if (ec) {
        return "'" + link.string() + "' is a symbolic link that cannot be followed (" +
               ec.message() + "); the build writes only inside '" + base.string() + "'";
    }
    if (IsInside(target, base)) return "";
    return "'" + link.string() + "' is a symbolic link that leads outside '" + base.string() +
           "' (to '" + target.string() + "'); the build writes only inside it";
}

// The refusal of `folder` as another file system than the site's.
std::string OnAnotherFileSystem(const fs::path& folder) {
    return "'" + folder.string() +
           "' is another file system, mounted inside the site; the build never crosses into "
           "another file system";
}

// The refusal for the first entry below `folder`, in listing order, that is
// a link leading outside `base` or a folder on another device than
// `device` (a mount point); "" when there is none. Folders that cannot be
// listed are passed over. The entry types of the listing spare a status
// call for each file.
std::string FirstWayOut(const fs::path& folder, const fs::path& base, dev_t device) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return "";
    std::string problem;
    while (const dirent* e = ::readdir(listing)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = e->d_type;
        struct stat st {};
        if (type == DT_UNKNOWN || type == DT_DIR) {
            if (::fstatat(::dirfd(listing), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_LNK) problem = CheckLink(folder / name, base);
        if (type == DT_DIR) {
            problem = st.st_dev != device ? OnAnotherFileSystem(folder / name)
                                          : FirstWayOut(folder / name, base, device);
        }
        if (!problem.empty()) break;
    }
    ::closedir(listing);
    return problem;
}

// `text` with each control byte written "\xHH", so that a message shows it.
std::string ControlBytesEscaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace

BuildReport Refused(std::string title, std::string message) {
    BuildReport report;
    report.status = BuildStatus::kRefused;
    report.title = std::move(title);
    report.message = std::move(message);
    return report;
}

std::string CheckOutputLinks(const fs::path& program_folder, const std::string& variation) {
    std::error_code ec;
    // The program folder may itself be reached through a link; what counts
    // is the real folder "output" inside it.
    const fs::path base = fs::weakly_canonical(fs::absolute(program_folder, ec), ec) / "output";
    const fs::path output = program_folder / "output";
    const fs::file_status output_status = fs::symlink_status(output, ec);
    if (fs::is_symlink(output_status)) {
        std::error_code target_ec;
        const fs::path target = fs::read_symlink(output, target_ec);
        return "'" + output.string() + "' is a symbolic link (to '" + target.string() +
               "'); the build writes only into a real folder there";
    }
    if (!fs::is_directory(output_status)) return "";
    return CheckSiteLinks(SiteFolder(program_folder, variation), base);
}

std::string CheckSiteLinks(const fs::path& site, const fs::path& base) {
    std::error_code ec;
    const fs::file_status site_status = fs::symlink_status(site, ec);
    if (fs::is_symlink(site_status)) {
        if (std::string problem = CheckLink(site, base); !problem.empty()) return problem;
    }
    struct stat site_stat {
    }, output_stat{};
    if (::stat(site.c_str(), &site_stat) != 0 || !S_ISDIR(site_stat.st_mode)) return "";
    if (::stat(site.parent_path().c_str(), &output_stat) == 0 &&
        output_stat.st_dev != site_stat.st_dev)
        return OnAnotherFileSystem(site);
    return FirstWayOut(site, base, site_stat.st_dev);
}

std::string CheckSiteFolder(const fs::path& site) {
    const fs::path parent = site.parent_path();
    if (!site.is_absolute() || site.filename().empty() || site.filename() == "." ||
        site.filename() == "..") {
        return "the site's folder '" + site.string() +
               "' must be a full path that ends in the folder's name";
    }
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0) {
        return "the folder '" + parent.string() + "', which is to hold the site's folder '" +
               site.filename().string() + "', cannot be used: " + kit::ErrnoText(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return "'" + parent.string() + "', which is to hold the site's folder, is not a folder";
    }
    if (::lstat(site.c_str(), &st) != 0) {
        if (errno == ENOENT) return "";  // made by the build
        return "the site's folder '" + site.string() + "' cannot be used: " + kit::ErrnoText(errno);
    }
    if (S_ISLNK(st.st_mode)) {
        return "the site's folder '" + site.string() +
               "' is a symbolic link; give the folder it leads to";
    }
    if (!S_ISDIR(st.st_mode)) return "the site's folder '" + site.string() + "' is not a folder";
    // An empty folder, or a site this build made before: the lock file it
    // left beside the site says so.
    std::error_code ec;
    const bool empty = fs::is_empty(site, ec);
    if (ec) {
        return "the site's folder '" + site.string() + "' cannot be listed: " + ec.message();
    }
    struct stat lock {};
    const SitePaths paths = PathsOfSiteFolder(site);
    if (!empty && (::lstat(paths.lock.c_str(), &lock) != 0 || !S_ISREG(lock.st_mode))) {
        return "the folder '" + site.string() +
               "' is not empty and holds no site built by Quorvane; a build replaces the pages "
               "of the site's folder, so it goes only into a new or empty folder or one it "
               "built before";
    }
    const fs::path base = fs::weakly_canonical(parent, ec);
    return CheckSiteLinks(site, ec ? parent : base);
}

std::string SlotName(int slot) {
    return slot == 0 ? "the main article" : "featured article " + std::to_string(slot);
}

std::optional<BuildReport> CheckSlots(const std::array<Slot, kSlotCount>& slots) {
    for (const Slot& slot : slots) {
        if (slot.path.empty()) return Refused(kMissingInfoTitle, kMissingInfoText);
    }
    for (const Slot& slot : slots) {
        if (std::string problem = kit::NotARegularFile(slot.path); !problem.empty()) {
            return Refused("Error", "Cannot use the article '" + slot.path + "': it " + problem);
        }
    }
    for (std::size_t k = 0; k < slots.size(); ++k) {
        // A regular file: opening it does not block, and O_NONBLOCK keeps it
        // so should it have been replaced by a pipe since.
        const int fd = ::open(slots[k].path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return Refused("Error", "Cannot use the article '" + slots[k].path + "' as " +
                                        SlotName(static_cast<int>(k)) + ": " +
                                        kit::ErrnoText(errno));
        }
        ::close(fd);
    }
    return std::nullopt;
}

std::optional<BuildReport> CheckBuildRequest(const BuildRequest& request) {
    if (std::optional<BuildReport> refused = CheckSlots(request.slots)) return refused;
    const std::string& variation = request.settings.variation;
    if (variation.find('\0') != std::string::npos) {
        return Refused("Error", "The template variation '" + ControlBytesEscaped(variation) +
                                    "' cannot be used: it must not contain a NUL byte.");
    }
    if (variation.find('/') != std::string::npos) {
        return Refused("Error", "The template variation '" + variation +
                                    "' cannot be used: it must not contain \"/\".");
    }
    if (const std::string problem = CheckSiteUrl(request.settings.site_url);
        !request.settings.site_url.empty() && !problem.empty()) {
        return Refused("Error", "The site address (the setting site_url) '" +
                                    ControlBytesEscaped(request.settings.site_url) +
                                    "' cannot be used: " + problem + ".");
    }
    const std::string problem = request.site_folder.empty()
                                    ? CheckOutputLinks(request.program_folder, variation)
                                    : CheckSiteFolder(request.site_folder);
    if (!problem.empty()) return Refused("Error", "Cannot build the site: " + problem);
    return std::nullopt;
}

}  // namespace quorvane::site
