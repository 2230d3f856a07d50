#pragma once
// The command-line program of this build, for the tests that run it.

#include <string>

namespace quorvane::testing {

// QUORVANE_BINARY_DIR is defined for every test program (quorvane_add_tests).
inline std::string ProgramFile() { return QUORVANE_BINARY_DIR "/quorvane"; }

}  // namespace quorvane::testing
