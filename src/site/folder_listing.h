#pragma once
// File lists with a pattern, as the article and image lists show them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::site {

// The names of the files directly in `folder` whose name ends in `extension`
// (".txt", ".jpg") in any letter case, sorted by name without regard to
// letter case, ties by byte order. Folders are never listed, even when named
// "x.txt"; links to files are. Returns false with the reason when the folder
// cannot be read.
bool ListFiles(const std::filesystem::path& folder, std::string_view extension,
               std::vector<std::string>* names, std::string* error);

// Whether `name` ends in `extension` in any letter case.
bool EndsWithIgnoringCase(std::string_view name, std::string_view extension);

// Sorts names as the lists show them.
void SortNamesIgnoringCase(std::vector<std::string>* names);

}  // namespace quorvane::site
