#pragma once
// Which folder the programs use as their program folder (templates, rwdb.txt,
// appimages, apparticles, output), and how an installed program fills a
// folder of the user's own from the shipped data.
//
// Three cases, in this order:
// 1. `--home DIR`, else QUORVANE_HOME when set and not empty: that folder, used
//    as it is; when it does not exist or is empty, filled from the shipped data
//    (<executable folder>/../share/quorvane, or the copy a build folder holds
//    in <executable folder>/share/quorvane) as in case 3.
// 2. The executable sits beside its data (a build folder: rwdb.txt or template1
//    beside it): the executable's folder, used as it is.
// 3. The shipped data lies at <executable folder>/../share/quorvane (an
//    installed program, under any prefix): the user's data folder
//    $XDG_DATA_HOME/quorvane (default ~/.local/share/quorvane), filled from the
//    shipped data by SetUpProgramFolder.
// When none of these holds, the executable's folder, whose missing files the
// commands then report.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::kit {

// The rule file's name in the program folder.
inline constexpr const char* kRuleFileName = "rwdb.txt";
inline constexpr const char* kSuggestionFileName = "suggest.txt";

// What the choice of the program folder depends on, so that tests can give it.
struct FolderEnvironment {
    std::filesystem::path executable_folder;
    std::string quorvane_home;  // QUORVANE_HOME
    std::string xdg_data_home;  // XDG_DATA_HOME
    std::string user_home;      // HOME, else the user's home from the password database
};

// The environment of this process.
FolderEnvironment CurrentFolderEnvironment();

struct ProgramFolderPlace {
    std::filesystem::path folder;   // the program folder in use
    std::filesystem::path shipped;  // the shipped data to copy in; empty when the
                                    // folder is used as it is
};

// Chooses the program folder (see above). Touches nothing.
ProgramFolderPlace LocateProgramFolder(const std::string& home, const FolderEnvironment& env);

// The outcome of SetUpProgramFolder. `notices` are one line each, for the user;
// `error` is set when the folder could not be created at all.
struct ProgramFolderSetup {
    std::vector<std::string> notices;
    std::string error;
};

// Name of the file in the program folder that records, for every shipped file,
// the hash of the shipped version last offered to the folder.
inline constexpr const char* kShippedManifest = ".shipped-files";
// The largest manifest a start reads: one larger (it lists a few hundred
// files) is not this program's, and counts as missing.
inline constexpr std::uintmax_t kManifestLimit = std::uintmax_t{1} << 20;

// When `place.shipped` is set: creates the program folder when missing and
// brings every shipped file in. A missing file is copied. A file still equal
// to the shipped version recorded in the manifest (the user has not changed
// it) is replaced by a newer shipped version; a file is read to be hashed only
// when its size is that of the shipped or the recorded version. A file the user changed (or one
// the manifest does not know) is never replaced: when the shipped version
// differs from it and has not been offered before, the shipped rule base is
// written beside as rwdb.txt.new, and for any other file a notice names the
// shipped copy. Files are written to a temporary file and renamed into place;
// links and other non-plain files inside the folder are left alone and never
// followed; the temporary files that a fill stopped before its rename left
// (their process is gone) are removed first. Does nothing when
// `place.shipped` is empty.
ProgramFolderSetup SetUpProgramFolder(const ProgramFolderPlace& place);

// The program folder for `home` (the --home option, "" when not given) in this
// process's environment, without setting it up.
std::filesystem::path ProgramFolder(const std::string& home);

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

}  // namespace quorvane::kit
