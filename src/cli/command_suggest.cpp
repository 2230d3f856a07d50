/*
 * Joins the words given into one phrase, looks it up in a suggestion table and prints the
 * candidates as lines or as one JSON object. The table is loaded first, then the rule base marks
 * its terms, and only then is the phrase looked up. A file that fails to load ends the run before
 * anything reaches `out`, so a refusal leaves no partial result there.
 */
#include "cli/command_suggest.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/command_build.h"
#include "cli/commands.h"
#include "rewrite/rule_base.h"
#include "rewrite/site_rewriting.h"
#include "rewrite/suggestions.h"

namespace quorvane::cli {

// The limit of four words stated here is also the 4 in the `suggest` entry of Commands(); the two
// have to change together.
const char* const kSuggestUsage =
    "Usage: quorvane suggest [options] WORD\n"
    "\n"
    "Prints synonyms for WORD (a word or a phrase of up to four words), best first,\n"
    "one a line with its score; \"(rule base)\" marks a word that rewriting already\n"
    "replaces. Exits with 1 when there is no suggestion.\n"
    "\n"
    "Options:\n"
    "  --context TEXT    the sentence that holds the word: candidates are ordered by\n"
    "                    how well they fit beside its neighbours\n"
    "  --json            print one JSON object\n"
    "  --suggestions FILE  the suggestion file (default <home>/suggest.txt)\n"
    "  --rules FILE      the rule file whose terms are marked (default <home>/rwdb.txt)\n"
    "  --home DIR        the program folder\n"
    "  -h, --help        this text\n";

namespace {

// Two decimals, so 0.8333 gives "0.83"; PrintJson writes the text without quotes, as a JSON
// number.
std::string Score(double score) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", score);
    return text;
}

void PrintJson(const std::string& word, const std::string& context,
               const std::vector<rewrite::Suggestion>& list, std::ostream& out) {
    out << "{\"word\":" << JsonString(word) << ",\"context\":" << JsonString(context)
        << ",\"suggestions\":[";
    // The comma goes before each item but the first, so an empty list gives "suggestions":[] and
    // no comma is left at the end.
    for (std::size_t i = 0; i < list.size(); ++i) {
        out << (i ? "," : "") << "{\"text\":" << JsonString(list[i].text)
            << ",\"score\":" << Score(list[i].score)
            << ",\"rule_base\":" << (list[i].rewritten ? "true" : "false") << "}";
    }
    out << "]}\n";
}

}  // namespace

int RunSuggest(const CommonOptions& common, const SuggestOptions& options, std::ostream& out,
               std::ostream& err) {
    std::string word;
    // The words "very" and "big" become "very big"; a blank is added only once `word` holds
    // something.
    for (const std::string& w : options.words) word += (word.empty() ? "" : " ") + w;
    const std::filesystem::path table_path = options.suggestions.empty()
                                                 ? rewrite::SuggestionFile(common.program_folder)
                                                 : std::filesystem::path(options.suggestions);
    rewrite::SuggestionTable table;
    std::string error;
    if (!table.Load(table_path, &error)) {
        err << "quorvane: " << error << "\n";
        return kExitRefused;
    }
    // The default rule base only marks terms: without one nothing is marked.
    const std::filesystem::path rules_path = options.rules.empty()
                                                 ? rewrite::RuleFile(common.program_folder)
                                                 : std::filesystem::path(options.rules);
    rewrite::RuleBase rules;
    std::error_code ec;
    // A file named with --rules has to load, so a missing one is refused. The default file is
    // passed over when it is absent or cannot be looked up, since `ec` takes the error where
    // exists() would throw. A default file that exists but fails to load still refuses the
    // command.
    if (!options.rules.empty() || std::filesystem::exists(rules_path, ec)) {
        if (!rules.Load(rules_path, &error)) {
            err << "quorvane: cannot read the rule file '" << rules_path.string() << "': " << error
                << "\n";
            return kExitRefused;
        }
        table.MarkRewritten(rules);
    }
    const std::vector<rewrite::Suggestion> list = table.Suggest(word, options.context);
    if (options.json) {
        PrintJson(word, options.context, list, out);
    } else {
        for (const rewrite::Suggestion& s : list)
            out << s.text << " " << Score(s.score) << (s.rewritten ? " (rule base)" : "") << "\n";
    }
    // With --json the object with its empty list is already on `out`; the message and the exit
    // code come on top of it.
    if (list.empty()) {
        err << "quorvane: No suggestions for '" << word << "'.\n";
        return kExitFailedSteps;
    }
    return kExitDone;
}

}  // namespace quorvane::cli
