#pragma once
// Checks spintax before it is used: the first unbalanced brace, or the number
// of different texts it can spin to.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::kit {

struct SpintaxCheck {
    bool balanced = true;
    // When not balanced: where the first unbalanced brace stands (from 1, in
    // characters; CRLF, LF and a lone CR end a line) and which it is.
    std::size_t line = 0;
    std::size_t column = 0;
    char brace = 0;
    // When balanced: the number of variants, counted without listing them;
    // capped at kVariantCap + 1 ("more than 10^18").
    std::uint64_t variants = 1;

    // "3 variants", "more than 10^18 variants", or
    // "line 2, column 5: "{" is never closed" / "... "}" was never opened".
    std::string Describe() const;
};

inline constexpr std::uint64_t kVariantCap = 1'000'000'000'000'000'000ull;

SpintaxCheck CheckSpintax(std::string_view text);

}  // namespace quorvane::kit
