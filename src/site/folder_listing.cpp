#include "site/folder_listing.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "kit/unicode.h"

namespace quorvane::site {
namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view extension) {
    if (name.size() < extension.size()) return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char a = tail[i];
        const char b = extension[i];
        const char la = (a >= 'A' && a <= 'Z') ? static_cast<char>(a + 32) : a;
        const char lb = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
        if (la != lb) return false;
    }
    return true;
}

}  // namespace

void SortNamesIgnoringCase(std::vector<std::string>* names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names->size());
    for (std::string& n : *names) keyed.emplace_back(kit::LowerCase(n), std::move(n));
    std::sort(keyed.begin(), keyed.end());
    names->clear();
    for (auto& k : keyed) names->push_back(std::move(k.second));
}

bool ListFiles(const std::filesystem::path& folder, std::string_view extension,
               std::vector<std::string>* names, std::string* error) {
    names->clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) {
            *error = ec.message();
            return false;
        }
        std::string name = it->path().filename().string();
        if (!EndsWithIgnoringCase(name, extension)) continue;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;  // follows links; skips folders
        names->push_back(std::move(name));
    }
    SortNamesIgnoringCase(names);
    return true;
}

}  // namespace quorvane::site
