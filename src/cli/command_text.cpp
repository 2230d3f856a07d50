#include "cli/command_text.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <filesystem>
#include <future>
#include <iostream>
#include <iterator>
#include <new>
#include <system_error>

#include "cli/commands.h"
#include "kit/file_kit.h"
#include "kit/spin.h"
#include "kit/spintax_check.h"
#include "rewrite/engine.h"
#include "rewrite/rule_loading.h"
#include "rewrite/site_rewriting.h"

namespace quorvane::cli {

const char* const kSpinUsage =
    "Usage: quorvane spin [options] FILE\n"
    "\n"
    "Prints one variant of the spintax text in FILE (\"-\" reads standard input).\n"
    "\n"
    "Options:\n"
    "  --check           report the first unbalanced brace or the number of variants\n"
    "  --seed N          seed of the random choices\n"
    "  --home DIR        the program folder\n"
    "  --version         the version\n"
    "  -h, --help        this text\n";

const char* const kRewriteUsage =
    "Usage: quorvane rewrite [options] FILE\n"
    "\n"
    "Rewrites the article in FILE (\"-\" reads standard input) with the synonym rules\n"
    "and prints one spun variant; the report line goes to standard error.\n"
    "\n"
    "Options:\n"
    "  --rules FILE      the rule file (default <home>/rwdb.txt)\n"
    "  --spintax         print the spintax instead of one spun variant\n"
    "  --keep-capitals   a word that starts with a capital gets options that do too;\n"
    "                    a word in capitals gets options in capitals\n"
    "  --keep-original   each group offers the word as it stood first\n"
    "  --seed N          seed of the random choices\n"
    "  --home DIR        the program folder\n"
    "  --version         the version\n"
    "  -h, --help        this text\n";

namespace {

// Reads all of `in` into `bytes`, at most kit::kMaxFileBytes.
bool ReadStream(std::istream& in, kit::HugeString* bytes, std::string* error) {
    const std::ios::iostate mask = in.exceptions();
    in.exceptions(std::ios::badbit);
    try {
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            if (bytes->size() + got > kit::kMaxFileBytes) {
                *error = "it holds more than 256 MB, the largest text read";
                in.exceptions(mask);
                return false;
            }
            bytes->append(buffer, got);
        }
    } catch (const std::ios_base::failure&) {
        *error = "the stream failed";
    } catch (const std::system_error& e) {
        *error = e.code().message();
    } catch (const std::bad_alloc&) {
        *error = "there is not enough memory to hold it";
    }
    in.clear(in.rdstate() & ~std::ios::badbit);
    in.exceptions(mask);
    return error->empty();
}

// Whether `file` names a file large enough (a megabyte) that reading it
// beside other work pays for a thread; standard input never is.
bool IsLargeFile(const std::string& file) {
    if (file == "-") return false;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return !error && size >= (std::uintmax_t{1} << 20);
}

}  // namespace

bool ReadInputText(const std::string& file, std::istream& in, kit::HugeString* text,
                   std::string* error) {
    text->clear();
    if (file == "-") {
        std::string reason;
        if (!ReadStream(in, text, &reason)) {
            text->clear();
            *error = "cannot read standard input: " + reason;
            return false;
        }
        try {
            kit::DecodeTextInPlace(text);
        } catch (const std::bad_alloc&) {
            text->clear();
            *error = "cannot read standard input: there is not enough memory to hold it";
            return false;
        }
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
    kit::HugeString text;
    std::string error;
    if (!ReadInputText(options.file, in, &text, &error)) {
        err << "quorvane: " << error << "\n";
        return kExitRefused;
    }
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
    out << kit::Spin(text, random);
    return kExitDone;
}

}  // namespace quorvane::cli

namespace quorvane::cli {

namespace {

// Memory freed while the rules load (the rule file's text, the tables the
// indexes are made from) is kept for what the rewriting allocates next,
// rather than each large block going back to the system and the next one
// taking new pages, of which each costs some 10 microseconds the first time
// it is written on a virtual machine: 10 MB rewritten with 20,000 rules write
// about 250 fewer new pages. Only for a rule file of up to 4 MB: what is kept
// is then a few megabytes, where a million rules would peak a sixth higher.
// And only here: a site build, whose blocks of huge pages are then carved
// from the heap, became 5 ms slower.
void KeepFreedMemoryForSmallRules(const std::filesystem::path& rules) {
#ifdef __GLIBC__
    constexpr std::uintmax_t kSmallRuleFile = std::uintmax_t{4} << 20;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(rules, error);
    if (error || size > kSmallRuleFile) return;
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
#else
    (void)rules;
#endif
}

}  // namespace

int RunRewrite(const CommonOptions& common, const RewriteOptions& options, std::istream& in,
               std::ostream& out, std::ostream& err) {
    const std::filesystem::path rules_path = options.rules.empty()
                                                 ? rewrite::RuleFile(common.program_folder)
                                                 : std::filesystem::path(options.rules);
    KeepFreedMemoryForSmallRules(rules_path);
    // A large input file is read on a second thread while the rules load.
    // The rules still come first: a rule file that cannot be used refuses
    // the command whatever the input, and standard input is read only once
    // the rules are known to be usable.
    kit::HugeString text;
    std::string error;
    std::future<bool> input_read;
    if (IsLargeFile(options.file)) {
        input_read = std::async(std::launch::async, [&] {
            return ReadInputText(options.file, in, &text, &error);
        });
    }
    std::string reason;
    rewrite::RuleBase rules = rewrite::LoadRules(rules_path, &reason);
    if (!reason.empty() && reason != rewrite::kNoRulesReason) {
        err << "quorvane: cannot read the rule file '" << rules_path.string() << "': " << reason
            << "\n";
        return kExitRefused;
    }
    const bool read =
        input_read.valid() ? input_read.get() : ReadInputText(options.file, in, &text, &error);
    if (!read) {
        err << "quorvane: " << error << "\n";
        return kExitRefused;
    }
    if (const std::string notice = rewrite::IgnoredLinesNotice(rules, rules_path);
        !notice.empty()) {
        err << "quorvane: " << notice << "\n";
    }
    if (reason == rewrite::kNoRulesReason) {
        err << "quorvane: the rule file '" << rules_path.string()
            << "' holds no rule; no word is replaced\n";
    }
    const rewrite::RewriteEngine engine(std::move(rules));
    const rewrite::RewriteOptions rewriting{.keep_capitals = options.keep_capitals,
                                            .keep_original = options.keep_original};
    kit::Random random = common.MakeRandom();
    // A piece at a time, each written as soon as it is made, spun unless the
    // spintax is asked for.
    const rewrite::RewriteResult result = engine.ReescribirInPieces(
        text, random, rewriting, !options.spintax,
        [&](std::string_view piece) { out << piece; });
    err << result.Report() << "\n";
    return kExitDone;
}

}  // namespace quorvane::cli
