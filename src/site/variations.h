#pragma once
// The template variations a program folder offers.

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::site {

// The variations v for which both template folders, "template<v>" and
// "template<v>_novideo", are folders in `program_folder`: numbers in numeric
// order first, then any other names in byte order. Empty when the folder
// cannot be listed.
std::vector<std::string> ListVariations(const std::filesystem::path& program_folder);

}  // namespace quorvane::site
