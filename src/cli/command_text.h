#pragma once
// The text commands: `spin` and `rewrite`.

#include <iosfwd>
#include <string>

#include "cli/command_options.h"
#include "kit/huge_pages.h"

namespace quorvane::cli {

struct SpinOptions {
    std::string file;
    bool check = false;
};

struct RewriteOptions {
    std::string file;
    std::string rules;
    bool spintax = false;
    // Mapped onto rewrite::RewriteOptions.
    bool keep_capitals = false;
    bool keep_original = false;
};

// The usage texts of the two commands.
extern const char* const kSpinUsage;
extern const char* const kRewriteUsage;

int RunSpin(const CommonOptions& common, const SpinOptions& options, std::istream& in,
            std::ostream& out, std::ostream& err);
int RunRewrite(const CommonOptions& common, const RewriteOptions& options, std::istream& in,
               std::ostream& out, std::ostream& err);

// Reads FILE, or standard input for "-", decoded as every text file is. A
// read error, a file that is not a regular file, more than 256 MB, or memory
// that runs out is a failure with the reason in `error`, never an empty text.
// A stream `in` that fails reports the reason by throwing std::system_error
// from its buffer (as InputFromDescriptor does). The text is held in huge
// pages: a text of megabytes then costs a few page faults, not thousands.
bool ReadInputText(const std::string& file, std::istream& in, kit::HugeString* text,
                   std::string* error);

}  // namespace quorvane::cli
