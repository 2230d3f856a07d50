/*
 * Runs the build and demo commands: it turns parsed options into a site::BuildRequest, hands that
 * to site::BuildSite and prints the report. AddBuildOptions binds the options first; RunBuild or
 * RunDemo then loads the settings and fills the articles and slots, and both end in Finish, which
 * adds the background and the rewriter and picks the exit status. The settings must be loaded
 * before Finish, because it reads the background and chkRewriteArticles from them. Refusals found
 * before the build go to the error stream and come back as kExitRefused.
 */
#include "app/command_build.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

#include "app/commands.h"
#include "app/rewriter_loader.h"
#include "site/demo.h"
#include "site/folder_listing.h"

namespace quorvane::app {
namespace {

// The command line answers the build's question with Yes and shows no progress.
class CommandLineObserver : public site::BuildObserver {};

// Quotes a text for ReportJson. The test against 0x20 uses the unsigned copy: where char is
// signed, a byte from 0x80 up would be negative and be escaped as a control character. Such bytes
// are copied through unchanged.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(ch);
                }
        }
    }
    return out + "\"";
}

// No default case, so a compiler can warn when a new status lacks a name. The last return covers a
// value outside the enumeration.
const char* StatusName(site::BuildStatus status) {
    switch (status) {
        case site::BuildStatus::kDone: return "done";
        case site::BuildStatus::kFailedSteps: return "failed-steps";
        case site::BuildStatus::kRefused: return "refused";
    }
    return "refused";
}

int ExitStatus(site::BuildStatus status) {
    switch (status) {
        case site::BuildStatus::kDone: return kExitDone;
        case site::BuildStatus::kFailedSteps: return kExitFailedSteps;
        case site::BuildStatus::kRefused: return kExitRefused;
    }
    return kExitRefused;
}

// The settings file goes first and the --set values follow in their given order, so a later one
// overrides an earlier one. The first failure stops the loading with settings possibly half
// changed; the callers then refuse and drop the request.
bool LoadSettings(const BuildOptions& options, site::SiteSettings* settings, std::ostream& err) {
    std::string error;
    if (!options.config.empty() && !site::LoadSettingsFile(options.config, settings, &error)) {
        err << "quorvane: " << error << "\n";
        return false;
    }
    for (const std::string& set : options.sets) {
        if (!site::ApplySettingAssignment(settings, set, &error)) {
            err << "quorvane: " << error << "\n";
            return false;
        }
    }
    return true;
}

// The shared end of RunBuild and RunDemo. The caller must have filled the articles, slots and
// settings of the request; the rest is added here.
int Finish(const CommonOptions& common, site::BuildRequest& request, const BuildOptions& options,
           std::ostream& out, std::ostream& err) {
    request.program_folder = common.program_folder;
    request.background = ResolveBackground(common.program_folder, request.settings.background);
    kit::Random random = common.MakeRandom();
    // Stays null when rewriting is off, and BuildSite then gets a null pointer. This function owns
    // the rewriter, so it lives until the build has returned.
    std::unique_ptr<site::BodyRewriter> rewriter;
    if (request.settings.chkRewriteArticles) {
        std::string note;
        rewriter = LoadBodyRewriter(common.program_folder / "rwdb.txt", &note);
        // The note goes to the error stream in JSON mode too, which keeps the output stream to the
        // one object.
        if (!note.empty()) err << "quorvane: " << note << "\n";
    }
    CommandLineObserver observer;
    const site::BuildReport report = site::BuildSite(request, random, rewriter.get(), observer);
    // The JSON object already carries the warnings, so this branch returns before they are printed
    // as text.
    if (options.json) {
        out << ReportJson(report) << "\n";
        return ExitStatus(report.status);
    }
    for (const std::string& w : report.warnings) err << "quorvane: warning: " << w << "\n";
    out << report.title << ": " << report.message << "\n";
    if (report.switched) {
        out << "Site: " << (report.site / "index.html").string() << "\n";
    }
    return ExitStatus(report.status);
}

// Gives a slot its path and its file name. With the folder "arts", "a.txt" becomes {"arts/a.txt",
// "a.txt"}, while "x/a.txt" holds a slash and is taken as a path of its own: {"x/a.txt", "a.txt"}.
site::Slot SlotFromName(const std::string& articles, const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return {name, std::filesystem::path(name).filename().string()};
    }
    return {(std::filesystem::path(articles) / name).string(), name};
}

}  // namespace

// The library keeps pointers into options and writes through them while parsing, so options must
// outlive the parse. The demo passes false for with_selection because it picks its own articles.
void AddBuildOptions(CLI::App* command, BuildOptions* options, bool with_selection) {
    if (with_selection) {
        command->add_option("--articles", options->articles, "the article folder")->required();
        command->add_option("--main", options->main, "the main article")->required();
        // expected(1) makes each --featured take one word instead of swallowing those that follow,
        // and TakeAll collects the repeats in order. The count of four is checked in RunBuild.
        command->add_option("--featured", options->featured,
                            "featured articles 1 to 4, given four times in order")
            ->required()
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    command->add_option("--config", options->config, "a settings file (TOML)");
    command->add_option("--set", options->sets, "KEY=VALUE, one setting over the settings file")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command->add_flag("--json", options->json, "print the build report as one JSON object");
}

// An empty value picks the first .jpg that ListFiles returns from appimages, or gives "" when the
// folder can't be read or has none. A value with a slash is used as it is; a bare name is looked
// for in appimages.
std::string ResolveBackground(const std::filesystem::path& program_folder,
                              const std::string& value) {
    const std::filesystem::path images = program_folder / "appimages";
    if (value.empty()) {
        std::vector<std::string> names;
        std::string error;
        if (!site::ListFiles(images, ".jpg", &names, &error) || names.empty()) return "";
        return (images / names.front()).string();
    }
    if (value.find('/') != std::string::npos) return value;
    return (images / value).string();
}

int RunBuild(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
             std::ostream& err) {
    // Checked before other work, since the loop below reads featured[0] to featured[3].
    if (options.featured.size() != 4) {
        err << "quorvane: --featured must be given exactly four times, not "
            << options.featured.size() << "\n";
        return kExitRefused;
    }
    site::BuildRequest request;
    if (!LoadSettings(options, &request.settings, err)) return kExitRefused;
    request.article_folder = options.articles;
    std::string error;
    if (!site::ListFiles(request.article_folder, ".txt", &request.article_files, &error)) {
        err << "quorvane: cannot read the article folder '" << options.articles << "': " << error
            << "\n";
        return kExitRefused;
    }
    // Slot 0 is the main article and slots 1 to 4 the featured ones, in command-line order.
    request.lblSelected[0] = SlotFromName(options.articles, options.main);
    for (int k = 0; k < 4; ++k) request.lblSelected[k + 1] = SlotFromName(options.articles, options.featured[k]);
    return Finish(common, request, options, out, err);
}

int RunDemo(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
            std::ostream& err) {
    site::BuildRequest request;
    // The demo texts go in first, so that the settings file and --set can override them.
    site::SetDemoTexts(&request.settings);
    if (!LoadSettings(options, &request.settings, err)) return kExitRefused;
    const site::DemoSelection demo = site::SelectDemoData(common.program_folder);
    // An unreadable demo folder is only a notice here; the request still goes on to Finish.
    if (!demo.folder_error.empty()) {
        err << "quorvane: cannot read the demo folder '" << demo.article_folder.string()
            << "': " << demo.folder_error << "\n";
    }
    request.article_folder = demo.article_folder;
    request.article_files = demo.article_files;
    request.lblSelected = demo.lblSelected;
    // A background from the user wins over the demo's. The index must be tested for a negative
    // value before the cast, which would turn -1 into a huge position.
    if (request.settings.background.empty() && demo.background >= 0) {
        request.settings.background = demo.images[static_cast<std::size_t>(demo.background)];
    }
    // Left out in JSON mode, where the output must stay a single object.
    if (!options.json) out << site::kDemoDoneTitle << ": " << site::kDemoDoneText << "\n";
    return Finish(common, request, options, out, err);
}

// Builds the object by hand with its fields in a fixed order. Each list puts a comma before its
// items except the first, so an empty list comes out as [].
std::string ReportJson(const site::BuildReport& report) {
    std::string json = "{\"status\":" + JsonString(StatusName(report.status)) +
                       ",\"title\":" + JsonString(report.title) +
                       ",\"message\":" + JsonString(report.message) +
                       ",\"site\":" + JsonString(report.site.string()) + ",\"pages\":[";
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) json += ",";
        json += "{\"file\":" + JsonString(report.pages[i].file) +
                ",\"article\":" + JsonString(report.pages[i].article) + "}";
    }
    json += "],\"failures\":[";
    for (std::size_t i = 0; i < report.failures.size(); ++i) {
        if (i > 0) json += ",";
        json += "{\"step\":" + JsonString(report.failures[i].step) +
                ",\"path\":" + JsonString(report.failures[i].path) +
                ",\"reason\":" + JsonString(report.failures[i].reason) + "}";
    }
    json += "],\"warnings\":[";
    for (std::size_t i = 0; i < report.warnings.size(); ++i) {
        if (i > 0) json += ",";
        json += JsonString(report.warnings[i]);
    }
    char seconds[32];
    // Fixed notation with six decimals, unquoted, so that it reads as a JSON number: 1.5 becomes
    // 1.500000.
    std::snprintf(seconds, sizeof seconds, "%.6f", report.seconds);
    json += "],\"seconds\":" + std::string(seconds) + "}";
    return json;
}

}  // namespace quorvane::app
