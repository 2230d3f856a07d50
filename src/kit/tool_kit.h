#pragma once
// Small tools: folder test, splitting, and the run's random numbers.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::kit {

// True exactly when a folder exists at `path` (a link to a folder counts).
bool FolderExists(const std::filesystem::path& path);

// The pieces of `text` between the separators, in text order. An empty text
// has no piece; "a||b" has the three pieces "a", "", "b".
std::vector<std::string> SplitToList(std::string_view text, char separator);

// The pseudo-random generator of one run. Given the same seed it draws the same
// numbers on every platform (xoshiro256** seeded through splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed);
    // A generator seeded from the operating system's entropy.
    static Random FromEntropy();

    // A whole number uniform over 0 .. bound - 1; 0 when bound is 0.
    std::uint32_t RandomNumber(std::uint32_t bound);

private:
    std::uint64_t Next();
    std::uint64_t state_[4];
};

}  // namespace quorvane::kit
