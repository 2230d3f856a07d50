#pragma once

#include <filesystem>
#include <string>

namespace quorvane::app {

// The program folder: `home` when given, else the environment variable
// QUORVANE_HOME when set and not empty, else the folder of the running
// executable.
std::filesystem::path ProgramFolder(const std::string& home);

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

}  // namespace quorvane::app
