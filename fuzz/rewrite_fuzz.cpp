// The rule parser and the rewriting engine against the literal loop: any
// difference is a failure.

#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "kit/file_kit.h"
#include "rewrite/engine.h"
#include "support/literal_rewriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // the literal loop is slow
    const auto parts = quorvane::fuzz::Parts(data, size, 2);
    const quorvane::rewrite::RuleBase rules(
        quorvane::kit::SplitLines(quorvane::kit::DecodeText(parts[0])));
    const std::string text = quorvane::kit::DecodeText(parts[1]);
    // The settings from the text's length, so that the seed corpus keeps its meaning.
    const quorvane::rewrite::RewriteOptions options{(text.size() & 1) != 0,
                                                    (text.size() & 2) != 0};
    const quorvane::rewrite::RewriteEngine engine(rules);
    const auto fast = engine.RewriteSpun(text, options);
    const auto literal = quorvane::testing::LiteralRewrite(rules, text, options);
    if (fast.spintax != literal.spintax || fast.Report() != literal.Report()) std::abort();
    return 0;
}
