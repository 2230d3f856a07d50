/*
 * Finds the variations by scanning the program folder for names that start with the prefix,
 * keeping those whose two folders both exist, and sorting what follows the prefix.
 */
#include "site/variations.h"

#include <algorithm>
#include <system_error>

#include "site/templates.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;

// Must match the literal in TemplateFolder, which rebuilds the folder name from the remainder.
constexpr std::string_view kPrefix = "template";

bool IsNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers before other names; numbers by value (so "2" before "10"), written
// with leading zeros after the same number written without.
bool ShownBefore(const std::string& a, const std::string& b) {
    const bool a_number = IsNumber(a);
    const bool b_number = IsNumber(b);
    if (a_number != b_number) return a_number;
    if (!a_number) return a < b;
    // Comparing digit strings by length, then text, avoids overflow on long numbers. "0" becomes
    // "" and so sorts first; "007" and "7" both become "7", and the shorter original wins.
    const auto digits = [](const std::string& n) {
        const std::size_t first = n.find_first_not_of('0');
        return first == std::string::npos ? std::string() : n.substr(first);
    };
    const std::string da = digits(a);
    const std::string db = digits(b);
    if (da.size() != db.size()) return da.size() < db.size();
    if (da != db) return da < db;
    return a.size() < b.size();
}

}  // namespace

std::vector<std::string> ListVariations(const fs::path& program_folder) {
    std::vector<std::string> variations;
    std::error_code ec;
    for (fs::directory_iterator it(program_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) {
            continue;
        }
        const std::string variation = name.substr(kPrefix.size());
        // Kept apart from `ec`, so a failed check drops one entry and does not end the loop.
        std::error_code ignored;
        if (fs::is_directory(TemplateFolder(program_folder, variation), ignored) &&
            fs::is_directory(PageTemplateFolder(program_folder, variation, ""), ignored)) {
            variations.push_back(variation);
        }
    }
    // An error partway discards the names found so far.
    if (ec) return {};
    std::sort(variations.begin(), variations.end(), ShownBefore);
    return variations;
}

}  // namespace quorvane::site
