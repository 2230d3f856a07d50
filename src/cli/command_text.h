#pragma once
// The text commands: `spin` and `rewrite`.

#include <iosfwd>
#include <string>

#include "cli/command_options.h"

namespace CLI {
class App;
}

namespace quorvane::app {

struct SpinOptions {
    std::string file;
    bool check = false;
};

struct RewriteOptions {
    std::string file;
    std::string rules;
    bool spintax = false;
};

void AddSpinOptions(CLI::App* command, SpinOptions* options);
void AddRewriteOptions(CLI::App* command, RewriteOptions* options);

int RunSpin(const CommonOptions& common, const SpinOptions& options, std::istream& in,
            std::ostream& out, std::ostream& err);
int RunRewrite(const CommonOptions& common, const RewriteOptions& options, std::istream& in,
               std::ostream& out, std::ostream& err);

// Reads FILE, or standard input for "-", decoded as every text file is.
bool ReadInputText(const std::string& file, std::istream& in, std::string* text,
                   std::string* error);

}  // namespace quorvane::app
