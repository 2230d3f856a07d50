#pragma once
// The `build` and `demo` commands.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "site/build.h"

namespace quorvane::cli {

struct BuildOptions {
    std::string articles;
    std::string main;
    std::vector<std::string> featured;
    std::string config;
    std::vector<std::string> sets;
    bool json = false;
    std::string output;  // --output DIR, when `has_output`
    bool has_output = false;
};

int RunBuild(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
             std::ostream& err);
int RunDemo(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
            std::ostream& err);

// The usage texts of the two commands, and what their help adds: the key of
// every setting, and the values the settings that are not plain text take.
extern const char* const kBuildUsage;
extern const char* const kDemoUsage;
std::string SettingsHelp();

// What the command line says of a build that ran or was refused, without the
// leading "quorvane: ": "built 12 pages in 0.08 s"; with failed steps their
// count after the pages built ("built 11 of 12 pages; 1 step failed:") and a
// line each ("  write page '<path>': <reason>"); a build that could not
// finish says that the old site is left as it was; a refusal is the reason.
// `pages_to_write` is the number of pages the build was to write.
std::string CommandLineMessage(const site::BuildReport& report, std::size_t pages_to_write,
                               const std::filesystem::path& program_folder);

// The build report as one JSON object: its status, title, message, site,
// pages, failures and warnings, the pages written and the pages that were to
// be written but are not in the site ("pages_written", "pages_failed"), and
// the seconds it took.
std::string ReportJson(const site::BuildReport& report, std::size_t pages_to_write);

// A refusal before the build starts, as the build reports one: printed as
// "quorvane: <message>" on `err`, or with `json` as one JSON object with the
// status "refused" on `out`. Returns kExitRefused.
int RefuseBuild(const std::string& message, bool json, std::ostream& out, std::ostream& err);

// `text` as a JSON string. Bytes that are not UTF-8 are written as the four
// characters "\xHH", so that every JSON parser reads the result.
std::string JsonString(std::string_view text);

// The full path of the background a settings value names: "" gives the first
// image of <home>/appimages ("" when there is none), a value with "/" is a
// path, anything else a file name in <home>/appimages.
std::string ResolveBackground(const std::filesystem::path& program_folder,
                              const std::string& value);

}  // namespace quorvane::cli
