#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kit/tool_kit.h"

namespace quorvane::cli {

// Options that every command takes.
struct CommonOptions {
    std::string home;
    std::optional<std::uint64_t> seed;
    std::filesystem::path program_folder;  // resolved from `home` after parsing

    // The run's one generator: seeded from --seed when given.
    kit::Random MakeRandom() const {
        return seed ? kit::Random(*seed) : kit::Random::FromEntropy();
    }
};

}  // namespace quorvane::cli
