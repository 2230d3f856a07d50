#pragma once
// The `suggest` command: synonyms for a word, best first, from the same
// suggestion table as the Quick Rewriter.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/command_options.h"

namespace quorvane::cli {

struct SuggestOptions {
    std::vector<std::string> words;  // the word or phrase, as given (joined by blanks)
    std::string context;
    std::string suggestions;  // the file; default <home>/suggest.txt
    std::string rules;        // the rule base whose terms are marked; default <home>/rwdb.txt
    bool json = false;
};

extern const char* const kSuggestUsage;

// Prints the candidates one a line ("large 0.83", with " (rule base)" after a
// term the rule base rewrites) or as one JSON object. Exit 0 with candidates,
// 1 with none ("No suggestions for 'word'." on `err`), 2 when a file cannot be
// read.
int RunSuggest(const CommonOptions& common, const SuggestOptions& options, std::ostream& out,
               std::ostream& err);

}  // namespace quorvane::cli
