/*
 * Runs build and demo for the command line and words their outcome as text or as one JSON object.
 * RunBuild and RunDemo load the settings, fill a site::BuildRequest and pass it to Finish, which
 * adds the output folder, background and rewriter, calls site::BuildSite and prints the report.
 * Problems found before the build go through RefuseBuild, so JSON callers get an object for those
 * too. In text mode the output stream carries only the path of index.html, and messages go to the
 * error stream.
 */
#include "cli/command_build.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

#include "cli/command_words.h"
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

// These words are the "status" values of the JSON report, so programs that read it depend on them.
// The last return covers a value outside the enumeration.
const char* StatusName(site::BuildStatus status) {
    switch (status) {
        case site::BuildStatus::kDone: return "done";
        case site::BuildStatus::kFailedSteps: return "failed-steps";
        case site::BuildStatus::kRefused: return "refused";
    }
    return "refused";
}

// Gives the three exit statuses that the usage texts promise; change them together.
int ExitStatus(site::BuildStatus status) {
    switch (status) {
        case site::BuildStatus::kDone: return kExitDone;
        case site::BuildStatus::kFailedSteps: return kExitFailedSteps;
        case site::BuildStatus::kRefused: return kExitRefused;
    }
    return kExitRefused;
}

// Applies the settings file, then the --set values in order, so the last assignment to a key wins.
// It prints nothing: the caller passes error to RefuseBuild, which knows whether JSON is wanted.
bool LoadSettings(const BuildOptions& options, site::SiteSettings* settings, std::string* error) {
    if (!options.config.empty() && !site::LoadSettingsFile(options.config, settings, error))
        return false;
    for (const std::string& set : options.sets) {
        if (!site::ApplySettingAssignment(settings, set, error)) return false;
    }
    return true;
}

// The site folder --output names: a full path without "." or ".." parts and
// without a trailing "/", so that its parent is the folder that holds it.
std::filesystem::path OutputFolder(const std::string& output) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(output, ec).lexically_normal();
    // "/srv/site/" keeps its slash when normalised, so its file name is empty and parent_path()
    // gives "/srv/site". The root "/" has an empty file name as well, but no relative path, and
    // stays as it is.
    if (folder.filename().empty() && folder.has_relative_path()) folder = folder.parent_path();
    return folder;
}

// The shared end of both commands. The settings, article list and slots must be in the request
// already. A refusal in here returns before BuildSite is called.
int Finish(const CommonOptions& common, site::BuildRequest& request, const BuildOptions& options,
           std::ostream& out, std::ostream& err) {
    request.program_folder = common.program_folder;
    // has_output tells a missing --output from one given an empty text. The first leaves
    // request.site_folder alone, the second is refused.
    if (options.has_output) {
        if (options.output.empty())
            return RefuseBuild("--output needs a folder, not an empty text", options.json, out,
                               err);
        request.site_folder = OutputFolder(options.output);
    }
    // Needs the loaded settings, and in the demo also the background that RunDemo may have put
    // there.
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
        // Must be read before loaded.rules is emptied below.
        if (const std::string notice = rewrite::IgnoredLinesNotice(loaded.rules, rules);
            !notice.empty()) {
            err << "quorvane: " << notice << "\n";
        }
        loaded.rules = rewrite::RuleBase{};  // the engine holds what it needs
        // A failed load does not end the command here; it travels in the request for BuildSite to
        // deal with.
        request.rules_failure = loaded.failure;
        // The rewriter is used after this block, when loaded is gone, so it must not depend on
        // that variable staying alive.
        rewriter = rewrite::BodyRewriterOf(loaded.engine, request.settings);
    }
    CommandLineObserver observer;
    site::BuildReport report;
    // Running out of memory becomes a report with one failed step instead of ending the program,
    // so the message, the JSON and the exit status still take the usual way out.
    try {
        report = site::BuildSite(request, random, rewriter.get(), observer);
    } catch (const std::bad_alloc&) {
        report = site::BuildReport{};
        report.status = site::BuildStatus::kFailedSteps;
        report.title = "Error";
        report.message = "The build stopped: there is not enough memory to go on.";
        report.site = site::SiteFolder(request);
        report.failures.push_back(
            {"build", report.site.string(), "there is not enough memory to go on"});
    }
    // Counted once from the request and given to both the message and the JSON, so that the two
    // agree on how many pages were wanted.
    const std::size_t pages_to_write = site::PagesToWrite(request);
    // Replaces the report's own message before the output form is chosen, so JSON and text carry
    // the same wording.
    report.message = CommandLineMessage(report, pages_to_write, common.program_folder);
    if (options.json) {
        out << ReportJson(report, pages_to_write) << "\n";
        return ExitStatus(report.status);
    }
    for (const std::string& w : report.warnings) err << "quorvane: warning: " << w << "\n";
    err << "quorvane: " << report.message << "\n";
    // The path is printed only if the new site is in place and has its index page, so a script
    // that reads the output never gets the path of a page this build didn't write.
    if (report.switched && site::WroteIndexPage(report)) {
        out << (report.site / "index.html").string() << "\n";
    }
    return ExitStatus(report.status);
}

// With the folder "arts", "a.txt" gives the path "arts/a.txt" and the name "a.txt". A name with a
// slash is a path of its own and is not joined to the folder.
site::Slot SlotFromName(const std::string& articles, const std::string& name) {
    if (name.empty()) return {};  // an empty slot, refused as the window refuses one
    if (name.find('/') != std::string::npos) {
        return {name, std::filesystem::path(name).filename().string()};
    }
    return {(std::filesystem::path(articles) / name).string(), name};
}

}  // namespace

const char* const kBuildUsage =
    "Usage: quorvane build [options] --articles DIR --main NAME --featured NAME (four times)\n"
    "\n"
    "Builds a site from an article folder into <home>/output/template<variation>,\n"
    "or into the folder --output names. Prints the path of the site's index.html.\n"
    "\n"
    "Options:\n"
    "  --articles DIR    the article folder (required)\n"
    "  --main NAME       the main article: a file name in the article folder, or a path "
    "(required)\n"
    "  --featured NAME   featured articles 1 to 4, given four times in order (required)\n"
    "  --output DIR      the site's folder: a new or empty folder, or a site built there before\n"
    "  --config FILE     a settings file (TOML)\n"
    "  --set KEY=VALUE   one setting over the settings file; repeatable\n"
    "  --json            print the build report as one JSON object\n"
    "  --seed N          seed of every random choice of the build\n"
    "  --home DIR        the program folder (templates, rwdb.txt, appimages, output)\n"
    "  --version         the version\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 every page written, 1 some steps failed (listed), 2 nothing changed.\n";

// The order told here, demo settings, then the file, then --set, is the order in which RunDemo
// applies them.
const char* const kDemoUsage =
    "Usage: quorvane demo [options]\n"
    "\n"
    "Loads the demo articles of <home>/apparticles with the demo settings, then builds\n"
    "the site as 'quorvane build' does. Prints the path of the site's index.html.\n"
    "\n"
    "Options:\n"
    "  --output DIR      the site's folder: a new or empty folder, or a site built there before\n"
    "  --config FILE     a settings file (TOML), over the demo settings\n"
    "  --set KEY=VALUE   one setting over the settings file; repeatable\n"
    "  --json            print the build report as one JSON object\n"
    "  --seed N          seed of every random choice of the build\n"
    "  --home DIR        the program folder (templates, rwdb.txt, appimages, apparticles, output)\n"
    "  --version         the version\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 every page written, 1 some steps failed (listed), 2 nothing changed.\n";

// Wraps the setting names into lines of at most 79 characters. The line starts with one space and
// each word brings another, which makes the indent of two.
std::string SettingsHelp() {
    std::string text =
        "\nSettings, for --set KEY=VALUE (plain text) or KEY = \"VALUE\" in the --config file:\n";
    std::string line = " ";
    const std::vector<std::string> keys = site::SettingKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string word = " " + keys[i] + (i + 1 < keys.size() ? "," : "");
        // The comma is part of the word, so it is counted too. A line of 70 characters plus "
        // background," with its 12 would reach 82, so the line is written out and the word starts
        // the next one.
        if (line.size() + word.size() > 79) {
            text += line + "\n";
            line = " ";
        }
        line += word;
    }
    // The loop writes a line only when the next word doesn't fit, so the last one is still pending
    // here.
    text += line + "\n";
    text +=
        "  variation names a template (1 for template1/, 2 for template2/, ...); background\n"
        "  a file in <home>/appimages or a path; site_url the site's address, http:// or\n"
        "  https:// (empty: no sitemap.xml, robots.txt or canonical links);\n"
        "  rewrite_articles, keep_capitals and keep_original are true or false.\n";
    return text;
}

// Quotes a text as a JSON string, one code point at a time, so that a character of several bytes
// is copied whole.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, at);
        const auto c = static_cast<unsigned char>(text[at]);
        char buf[8];
        // Such a byte is written as its hex value behind an escaped backslash, since JSON has no
        // escape for single bytes: 0xFF is output as \\xff, which a reader decodes to the four
        // characters \xff.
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
        // The loop ends only because the decoded length is at least 1, for raw bytes too.
        at += cp.length;
    }
    return out + "\"";
}

// Reports a refusal in the form the caller asked for, as an object on the output stream or a line
// on the error stream, never both. It returns kExitRefused so that callers can return its result
// directly. The page count is 0 because nothing was to be written.
int RefuseBuild(const std::string& message, bool json, std::ostream& out, std::ostream& err) {
    if (json) {
        site::BuildReport report;
        report.status = site::BuildStatus::kRefused;
        report.title = "Error";
        report.message = message;
        out << ReportJson(report, 0) << "\n";
    } else {
        err << "quorvane: " << message << "\n";
    }
    return kExitRefused;
}

// Turns the background setting into a path. Empty means the first .jpg that ListFiles returns from
// appimages, a slash marks a path to use as it is, and a bare name belongs to appimages. The
// result is "" when no image can be picked.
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

// The options must hold four featured names by now, because the loop below reads positions 0 to 3.
// They fill slots 1 to 4 in order, after the main article in slot 0.
int RunBuild(const CommonOptions& common, const BuildOptions& options, std::ostream& out,
             std::ostream& err) {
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
    // Must come before LoadSettings, or the demo texts would overwrite what the user set.
    site::SetDemoTexts(&request.settings);
    std::string error;
    if (!LoadSettings(options, &request.settings, &error))
        return RefuseBuild(error, options.json, out, err);
    const site::DemoSelection demo = site::SelectDemoData(common.program_folder);
    if (demo.filled < 5) {
        // Without its five articles the demo has nothing to build.
        std::string message =
            "the demo needs its five articles in '" + demo.article_folder.string() + "', ";
        // Tells a folder that was read but is short of articles, as in "which holds 3 of them",
        // from one that could not be read.
        message += demo.folder_error.empty()
                       ? "which holds " + std::to_string(demo.filled) + " of them"
                       : "which cannot be read: " + demo.folder_error;
        return RefuseBuild(message + "; nothing was built", options.json, out, err);
    }
    request.article_folder = demo.article_folder;
    request.article_files = demo.article_files;
    request.slots = demo.slots;
    // Only fills a gap: a background from the settings file or --set stays. A negative index means
    // there is no image to take, and it must not reach the cast.
    if (request.settings.background.empty() && demo.background >= 0) {
        request.settings.background = demo.images[static_cast<std::size_t>(demo.background)];
    }
    return Finish(common, request, options, out, err);
}

// Words the outcome for a terminal. A refusal gives one sentence, a clean build the page count and
// time, and a build with failures a summary followed by one line for each failed step.
std::string CommandLineMessage(const site::BuildReport& report, std::size_t pages_to_write,
                               const std::filesystem::path& program_folder) {
    if (report.status == site::BuildStatus::kRefused) {
        // The window's words for these two, the command line's own here.
        if (report.message == site::kMissingInfoText)
            return "an article is missing: --main and each --featured must name one";
        if (report.message == site::kNoBackgroundText) {
            return "there is no background image: '" + (program_folder / "appimages").string() +
                   "' holds no .jpg image; name one with --set background=FILE";
        }
        return AsMessageLine(report.message);
    }
    // Pages listed in a report that was not switched are not in the site folder, so they count as
    // none.
    const std::size_t written = report.switched ? report.pages.size() : 0;
    std::string text;
    if (!report.switched) {
        text =
            "the site could not be finished, so '" + report.site.string() + "' is left as it was";
    } else if (report.failures.empty()) {
        // 0.0123 seconds is shown as 0.012 and 2.5 as 2.50.
        char seconds[32];
        // Two significant figures for a build of a few milliseconds.
        std::snprintf(seconds, sizeof seconds, report.seconds < 0.1 ? "%.3f" : "%.2f",
                      report.seconds);
        return "built " + Counted(written, "page", "pages") + " in " + seconds + " s";
    } else {
        // With 5 of 7 pages written both counts are given. If no page is missing, the failed step
        // was another one and the written count is enough.
        text = "built " + (written < pages_to_write ? std::to_string(written) + " of " +
                                                          Counted(pages_to_write, "page", "pages")
                                                    : Counted(written, "page", "pages"));
        if (!site::WroteIndexPage(report)) text += ", but not the index page index.html";
    }
    text += "; " + Counted(report.failures.size(), "step", "steps") + " failed:";
    // Each failure starts with its own line break, so the text ends without one and the caller
    // adds it.
    for (const site::BuildFailure& f : report.failures)
        text += "\n  " + f.step + " '" + f.path + "': " + f.reason;
    return text;
}

// Writes the report as one object. pages_to_write comes from the caller because the report only
// knows the pages that were made.
std::string ReportJson(const site::BuildReport& report, std::size_t pages_to_write) {
    const std::size_t written = report.switched ? report.pages.size() : 0;
    // The comparison guards the unsigned subtraction, which would wrap round if more pages were
    // written than expected. With 7 wanted, 5 written gives 2 failed, and a site that was not
    // switched gives 7. A refusal counts none, since no page was tried.
    const std::size_t failed =
        report.status == site::BuildStatus::kRefused || written >= pages_to_write
            ? 0
            : pages_to_write - written;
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
    // The counts and the seconds are left unquoted so that they read as numbers.
    json += "],\"pages_written\":" + std::to_string(written) +
            ",\"pages_failed\":" + std::to_string(failed) + ",\"seconds\":" + seconds + "}";
    return json;
}

}  // namespace quorvane::cli
