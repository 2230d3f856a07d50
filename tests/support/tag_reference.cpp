#include "support/tag_reference.h"

#include <vector>

#include "site/site_pages.h"

namespace quorvane::testing {
namespace {

// A text being substituted, with where each byte came from: the template's
// bytes are numbered by the run of template text they belong to (a new run
// starts after every value put in), a value's bytes are -1.
struct Traced {
    std::string text;
    std::vector<int> origin;
};

// Whether text[at, at + size) lies within one run of the template.
bool FromOneTemplateRun(const Traced& t, std::size_t at, std::size_t size) {
    for (std::size_t i = at; i < at + size; ++i) {
        if (t.origin[i] < 0 || t.origin[i] != t.origin[at]) return false;
    }
    return true;
}

// Applies every row in turn, left to right without overlaps, like
// kit::Replace. With `one_pass`, a match that is not all template text of one
// run is passed over (and the search goes on from its next byte); otherwise it
// is replaced and noted in `value_made_a_tag`.
std::string Apply(std::string_view text, const std::array<std::string, site::kTags.size()>& values,
                  int first, int last, bool one_pass, bool* value_made_a_tag) {
    Traced t{std::string(text), std::vector<int>(text.size(), 0)};
    int runs = 1;
    for (int row = first; row <= last; ++row) {
        const std::string_view tag = site::kTags[row - 1];
        const std::string& value = values[row - 1];
        Traced out;
        std::size_t from = 0;
        std::size_t at = 0;
        while ((at = t.text.find(tag, at)) != std::string::npos) {
            if (!FromOneTemplateRun(t, at, tag.size())) {
                if (one_pass) {
                    ++at;
                    continue;
                }
                *value_made_a_tag = true;
            }
            out.text.append(t.text, from, at - from);
            out.origin.insert(out.origin.end(), t.origin.begin() + static_cast<long>(from),
                              t.origin.begin() + static_cast<long>(at));
            out.text += value;
            out.origin.insert(out.origin.end(), value.size(), -1);
            from = at + tag.size();
            at = from;
            // The template text after the value is a run of its own.
            if (from < t.origin.size() && t.origin[from] >= 0) {
                const int run = t.origin[from];
                for (std::size_t i = from; i < t.origin.size() && t.origin[i] == run; ++i)
                    t.origin[i] = runs;
            }
            ++runs;
        }
        out.text.append(t.text, from);
        out.origin.insert(out.origin.end(), t.origin.begin() + static_cast<long>(from),
                          t.origin.end());
        t = std::move(out);
    }
    return t.text;
}

}  // namespace

TagReference SubstituteTagsBothWays(std::string_view text,
                                    const std::array<std::string, site::kTags.size()>& values,
                                    int first, int last) {
    TagReference ref;
    ref.rows_in_turn = Apply(text, values, first, last, false, &ref.value_made_a_tag);
    bool unused = false;
    ref.one_pass = Apply(text, values, first, last, true, &unused);
    return ref;
}

}  // namespace quorvane::testing
