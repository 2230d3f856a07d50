/*
 * Runs the spin and rewrite commands on one text from a file or standard input. Both read it
 * through ReadInputText and refuse if that fails; spin then checks the text or prints one variant,
 * while rewrite loads the rules, has the engine make spintax and spins that unless --spintax is
 * set. Results go to the output stream; refusals, notices and the rewrite report go to the error
 * stream, so the output can be piped on.
 */
#include "app/command_text.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <iterator>

#include "app/commands.h"
#include "app/rewriter_loader.h"
#include "kit/file_kit.h"
#include "kit/spin.h"
#include "kit/spintax_check.h"
#include "rewrite/engine.h"

namespace quorvane::app {

void AddSpinOptions(CLI::App* command, SpinOptions* options) {
    command->add_option("FILE", options->file, "the spintax text (\"-\" reads standard input)")
        ->required();
    command->add_flag("--check", options->check,
                      "report the first unbalanced brace or the number of variants");
}

void AddRewriteOptions(CLI::App* command, RewriteOptions* options) {
    command->add_option("FILE", options->file, "the article (\"-\" reads standard input)")
        ->required();
    command->add_option("--rules", options->rules, "the rule file (default <home>/rwdb.txt)");
    command->add_flag("--spintax", options->spintax, "print the spintax instead of one variant");
}

// Sets error only when it returns false, which happens for files alone; the "-" branch has no
// failure path.
bool ReadInputText(const std::string& file, std::istream& in, std::string* text,
                   std::string* error) {
    if (file == "-") {
        // Stream buffer iterators take the bytes as they are, where >> would skip white space. The
        // braces keep the line from being read as a function declaration.
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        *text = kit::DecodeText(bytes);
        return true;
    }
    std::string reason;
    if (!kit::LoadTextFile(file, text, &reason)) {
        *error = "cannot read '" + file + "': " + reason;
        return false;
    }
    return true;
}

int RunSpin(const CommonOptions& common, const SpinOptions& options, std::istream& in,
            std::ostream& out, std::ostream& err) {
    std::string text;
    std::string error;
    if (!ReadInputText(options.file, in, &text, &error)) {
        err << "quorvane: " << error << "\n";
        return kExitRefused;
    }
    // A check needs no random generator and prints no variant. An unbalanced text returns
    // kExitFailedSteps, which sets it apart from an unreadable one.
    if (options.check) {
        const kit::SpintaxCheck check = kit::CheckSpintax(text);
        if (!check.balanced) {
            out << options.file << ": " << check.Describe() << "\n";
            return kExitFailedSteps;
        }
        out << check.Describe() << "\n";
        return kExitDone;
    }
    kit::Random random = common.MakeRandom();
    // No line break is added, so the output is exactly what Spin returned.
    out << kit::Spin(text, random);
    return kExitDone;
}

}  // namespace quorvane::app

namespace quorvane::app {

int RunRewrite(const CommonOptions& common, const RewriteOptions& options, std::istream& in,
               std::ostream& out, std::ostream& err) {
    std::string text;
    std::string error;
    if (!ReadInputText(options.file, in, &text, &error)) {
        err << "quorvane: " << error << "\n";
        return kExitRefused;
    }
    const std::filesystem::path rules_path =
        options.rules.empty() ? common.program_folder / "rwdb.txt" : std::filesystem::path(options.rules);
    rewrite::RuleBase rules;
    if (!rules.Load(rules_path, &error)) {
        err << "quorvane: cannot read the rule file '" << rules_path.string() << "': " << error << "\n";
        return kExitRefused;
    }
    // A rule file that loads but has no rules is no failure: the run goes on after the notice.
    if (rules.lstReglas().empty()) {
        err << "quorvane: the rule file '" << rules_path.string() << "' holds no rule; no word is replaced\n";
    }
    const rewrite::RewriteEngine engine(rules);
    // One generator serves both steps, Reescribir before Spin. Swapping them or drawing from it in
    // between would change what a given seed produces.
    kit::Random random = common.MakeRandom();
    const rewrite::RewriteResult result = engine.Reescribir(text, random);
    out << (options.spintax ? result.spintax : kit::Spin(result.spintax, random));
    err << result.Report() << "\n";
    return kExitDone;
}

}  // namespace quorvane::app
