#pragma once
// Splits a fuzzer's input into parts at the byte 0xFF.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::fuzz {

inline std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size,
                                      std::size_t count) {
    std::vector<std::string> parts(count);
    std::size_t k = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && k + 1 < count) {
            ++k;
            continue;
        }
        parts[k].push_back(static_cast<char>(data[i]));
    }
    return parts;
}

}  // namespace quorvane::fuzz
