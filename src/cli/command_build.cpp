#include "cli/command_build.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

#include "cli/commands.h"
#include "kit/file_kit.h"
#include "kit/unicode.h"
#include "rewrite/engine.h"
#include "rewrite/rule_loading.h"
#include "rewrite/site_rewriting.h"
#include "site/closing_message.h"
#include "site/demo.h"
#include "site/folder_listing.h"

namespace quorvane::cli {
namespace {

// The command line answers the build's question with Yes and shows no progress.
class CommandLineObserver : public site::BuildObserver {};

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

bool LoadSettings(const BuildOptions& options, site::SiteSettings* settings, std::string* error) {
    if (!options.config.empty() && !site::LoadSettingsFile(options.config, settings, error))
        return false;
    for (const std::string& set : options.sets) {
        if (!site::ApplySettingAssignment(settings, set, error)) return false;
    }
    return true;
}

int Finish(const CommonOptions& common, site::BuildRequest& request, const BuildOptions& options,
           std::ostream& out, std::ostream& err) {
    request.program_folder = common.program_folder;
    request.background = ResolveBackground(common.program_folder, request.settings.background);
    kit::Random random = common.MakeRandom();
    std::unique_ptr<site::BodyRewriter> rewriter;
    if (request.settings.rewrite_articles) {
        const std::filesystem::path rules = rewrite::RuleFile(common.program_folder);
        // A rule file that is a pipe, a device or a folder would block or never end.
        if (const std::string problem = kit::NotARegularFile(rules); !problem.empty()) {
            return RefuseBuild("cannot read the rule file '" + rules.string() + "': it " + problem,
                               options.json, out, err);
        }
        rewrite::LoadedRules loaded = rewrite::LoadRulesAndEngine(rules);
        if (const std::string notice = rewrite::IgnoredLinesNotice(loaded.rules, rules);
            !notice.empty()) {
            err << "quorvane: " << notice << "\n";
        }
        loaded.rules = rewrite::RuleBase{};  // the engine holds what it needs
        request.rules_failure = loaded.failure;
        rewriter = rewrite::BodyRewriterOf(loaded.engine, request.settings);
    }
    CommandLineObserver observer;
    site::BuildReport report;
    try {
        report = site::BuildSite(request, random, rewriter.get(), observer);
    } catch (const std::bad_alloc&) {
        report = site::BuildReport{};
        report.status = site::BuildStatus::kFailedSteps;
        report.title = "Error";
        report.message = "The build stopped: there is not enough memory to go on.";
        report.site = site::SiteFolder(request.program_folder, request.settings.variation);
        report.failures.push_back(
            {"build", report.site.string(), "there is not enough memory to go on"});
    }
    if (options.json) {
        out << ReportJson(report) << "\n";
        return ExitStatus(report.status);
    }
    for (const std::string& w : report.warnings) err << "quorvane: warning: " << w << "\n";
    out << report.title << ": " << report.message << "\n";
    if (report.switched && site::WroteIndexPage(report)) {
        out << "Site: " << (report.site / "index.html").string() << "\n";
    }
    return ExitStatus(report.status);
}

site::Slot SlotFromName(const std::string& articles, const std::string& name) {
    if (name.empty()) return {};  // an empty slot, refused as the window refuses one
    if (name.find('/') != std::string::npos) {
        return {name, std::filesystem::path(name).filename().string()};
    }
    return {(std::filesystem::path(articles) / name).string(), name};
}

}  // namespace

const char* const kBuildUsage =
    "Usage: quorvane build [options]\n"
    "\n"
    "Builds a site from an article folder into <home>/output/template<variation>.\n"
    "\n"
    "Options:\n"
    "  --articles DIR    the article folder (required)\n"
    "  --main NAME       the main article: a file name in the article folder, or a path "
    "(required)\n"
    "  --featured NAME   featured articles 1 to 4, given four times in order (required)\n"
    "  --config FILE     a settings file (TOML)\n"
    "  --set KEY=VALUE   one setting over the settings file; repeatable\n"
    "  --json            print the build report as one JSON object\n"
    "  --seed N          seed of every random choice of the build\n"
    "  --home DIR        the program folder (templates, rwdb.txt, appimages, output)\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 every page written, 1 some steps failed (listed), 2 nothing changed.\n";

const char* const kDemoUsage =
    "Usage: quorvane demo [options]\n"
    "\n"
    "Loads the demo articles of <home>/apparticles with the demo settings, then builds\n"
    "the site as 'quorvane build' does.\n"
    "\n"
    "Options:\n"
    "  --config FILE     a settings file (TOML), over the demo settings\n"
    "  --set KEY=VALUE   one setting over the settings file; repeatable\n"
    "  --json            print the build report as one JSON object\n"
    "  --seed N          seed of every random choice of the build\n"
    "  --home DIR        the program folder (templates, rwdb.txt, appimages, apparticles, output)\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 every page written, 1 some steps failed (listed), 2 nothing changed.\n";

void AddBuildOptions(CLI::App* command, BuildOptions* options, bool with_selection) {
    command->set_help_flag("-h,--help", "this text");
    if (with_selection) {
        command->add_option("--articles", options->articles, "the article folder")->required();
        command->add_option("--main", options->main, "the main article")->required();
        command
            ->add_option("--featured", options->featured,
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

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        char buf[8];
        if (cp.value >= kit::kRawByteBase) {
            std::snprintf(buf, sizeof buf, "\\\\x%02x", c);
            out += buf;
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.append(text.substr(at, cp.length));
        }
        at += cp.length;
    }
    return out + "\"";
}

int RefuseBuild(const std::string& message, bool json, std::ostream& out, std::ostream& err) {
    if (json) {
        site::BuildReport report;
        report.status = site::BuildStatus::kRefused;
        report.title = "Error";
        report.message = message;
        out << ReportJson(report) << "\n";
    } else {
        err << "quorvane: " << message << "\n";
    }
    return kExitRefused;
}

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
    if (options.featured.size() != 4) {
        return RefuseBuild("--featured must be given exactly four times, not " +
                               std::to_string(options.featured.size()),
                           options.json, out, err);
    }
    site::BuildRequest request;
    std::string error;
    if (!LoadSettings(options, &request.settings, &error))
        return RefuseBuild(error, options.json, out, err);
    request.article_folder = options.articles;
    if (!site::ListFiles(request.article_folder, ".txt", &request.article_files, &error)) {
        return RefuseBuild("cannot read the article folder '" + options.articles + "': " + error,
                           options.json, out, err);
    }
    request.slots[0] = SlotFromName(options.articles, options.main);
    for (int k = 0; k < 4; ++k)
        request.slots[k + 1] = SlotFromName(options.articles, options.featured[k]);
    return Finish(common, request, options, out, err);
}

int RunDemo(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
            std::ostream& err) {
    site::BuildRequest request;
    site::SetDemoTexts(&request.settings);
    std::string error;
    if (!LoadSettings(options, &request.settings, &error))
        return RefuseBuild(error, options.json, out, err);
    const site::DemoSelection demo = site::SelectDemoData(common.program_folder);
    if (demo.filled < 5) {
        // Without its five articles the demo has nothing to build.
        std::string message =
            "the demo needs its five articles in '" + demo.article_folder.string() + "', ";
        message += demo.folder_error.empty()
                       ? "which holds " + std::to_string(demo.filled) + " of them"
                       : "which cannot be read: " + demo.folder_error;
        return RefuseBuild(message + "; nothing was built", options.json, out, err);
    }
    request.article_folder = demo.article_folder;
    request.article_files = demo.article_files;
    request.slots = demo.slots;
    if (request.settings.background.empty() && demo.background >= 0) {
        request.settings.background = demo.images[static_cast<std::size_t>(demo.background)];
    }
    if (!options.json) out << site::kDemoDoneTitle << ": " << site::kDemoDoneText << "\n";
    return Finish(common, request, options, out, err);
}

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
    std::snprintf(seconds, sizeof seconds, "%.6f", report.seconds);
    json += "],\"seconds\":" + std::string(seconds) + "}";
    return json;
}

}  // namespace quorvane::cli
