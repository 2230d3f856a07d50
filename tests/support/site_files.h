#pragma once
// What a built site holds, read back for the tests to compare whole.

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace quorvane::testing {

// Every page of `site` (its .html files, not below it) by its file name.
std::map<std::string, std::string> HtmlPages(const std::filesystem::path& site);

// Every file below `root` by its path below it: a file's bytes, a link as
// "-> target", a folder as "NAME/" with nothing.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& root);

// The entries of `folder` by name.
std::set<std::string> Names(const std::filesystem::path& folder);

}  // namespace quorvane::testing
