#pragma once
// References of the tag substitution, for tests and fuzz targets: the rows of
// the tag table applied one after the other over the whole page, as pages were
// once filled, and the one pass over the template that fills them now.

#include <array>
#include <string>
#include <string_view>

#include "site/site_pages.h"

namespace quorvane::testing {

struct TagReference {
    // Rows `first` to `last` applied in turn, each over the whole text so far
    // (values put in by earlier rows included).
    std::string rows_in_turn;
    // Whether some row, applied in turn, matched a tag that takes a byte of a
    // value or spans the place of one (an empty value between "#O" and "C#").
    bool value_made_a_tag = false;
    // The tags that the rows applied in turn find in the template's own text,
    // each replaced by its value; what values bring is never matched.
    std::string one_pass;
};

// Both references for `text` and the values of rows `first` to `last` (from 1).
// Where !value_made_a_tag the two pages are equal.
TagReference SubstituteTagsBothWays(std::string_view text,
                                    const std::array<std::string, site::kTags.size()>& values,
                                    int first, int last);

}  // namespace quorvane::testing
