// Page assembly: a template, setting values and an article body; the tag
// plan against the rows applied in turn.

#include <array>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "site/site_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = quorvane::fuzz::Parts(data, size, 4);
    std::array<std::string, 26> values;
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = k % 2 == 0 ? parts[1] : parts[2];
    const std::string body =
        quorvane::site::ApplyEmphasisAndQuotes(quorvane::site::LineBreaksToHtml(parts[3]));
    if (body.find_first_of("'\"") != std::string::npos)
        std::abort();  // every quotation mark is a reference
    values[14] = body;
    const std::string page = quorvane::site::SubstituteTags(parts[0], values, 1, 26);
    // The plan worked out once fills a page as the rows in turn do, or leaves it.
    std::string planned;
    if (quorvane::site::TagPlan(parts[0], 1, 26).Fill(values, &planned) && planned != page)
        std::abort();
    return 0;
}
