// Page assembly: a template, setting values and an article body; the tag
// plan against the one pass over the template, and against the rows applied
// in turn wherever no value makes a tag.

#include <array>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "site/site_pages.h"
#include "support/tag_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = quorvane::fuzz::Parts(data, size, 4);
    std::array<std::string, quorvane::site::kTags.size()> values;
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = k % 2 == 0 ? parts[1] : parts[2];
    const std::string body =
        quorvane::site::ApplyEmphasisAndQuotes(quorvane::site::LineBreaksToHtml(parts[3]));
    if (body.find_first_of("'\"") != std::string::npos)
        std::abort();  // every quotation mark is a reference
    values[14] = body;
    const auto ref = quorvane::testing::SubstituteTagsBothWays(parts[0], values, 1, 26);
    const std::string page = quorvane::site::TagPlan(parts[0], 1, 26).Fill(values);
    if (page != ref.one_pass) std::abort();
    // Pages whose values make no tag are filled as the rows in turn filled them.
    if (!ref.value_made_a_tag && page != ref.rows_in_turn) std::abort();
    return 0;
}
