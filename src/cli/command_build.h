#pragma once
// The `build` and `demo` commands.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "site/build.h"

namespace CLI {
class App;
}

namespace quorvane::cli {

struct BuildOptions {
    std::string articles;
    std::string main;
    std::vector<std::string> featured;
    std::string config;
    std::vector<std::string> sets;
    bool json = false;
};

// `with_selection` adds --articles, --main and --featured (build only).
void AddBuildOptions(CLI::App* command, BuildOptions* options, bool with_selection);

int RunBuild(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
             std::ostream& err);
int RunDemo(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
            std::ostream& err);

// The usage texts of the two commands.
extern const char* const kBuildUsage;
extern const char* const kDemoUsage;

// The build report as one JSON object.
std::string ReportJson(const site::BuildReport& report);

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
