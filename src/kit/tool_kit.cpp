/*
 * Tests for folders, splits text at a separator and draws pseudo-random numbers. A Random keeps
 * four 64-bit words of state: the constructor fills them from one seed through SplitMix, Next
 * steps them, and RandomNumber scales the upper half of Next's result into the asked range. Each
 * step changes the state, so a result depends on the seed and on the draws made before it.
 */
#include "kit/tool_kit.h"

#include <random>
#include <system_error>

namespace quorvane::kit {

bool FolderExists(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload reports a failure through `ec` instead of throwing; a missing path
    // gives false.
    return std::filesystem::is_directory(path, ec);
}

std::vector<std::string> SplitToList(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // After a trailing separator `start` equals text.size(), which substr accepts, giving
            // an empty last piece: "|" yields two.
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must stay within 1 to 63, since shifting by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

Random::Random(std::uint64_t seed) {
    // SplitMix advances `seed` through its reference, so the four words differ and cannot all be
    // zero, a state xoshiro would never leave.
    for (auto& s : state_) s = SplitMix(seed);
}

Random Random::FromEntropy() {
    std::random_device device;
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return Random(seed);
}

std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    // Saved before state_[1] changes below; reordering these updates would change the sequence
    // every seed gives.
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

std::uint32_t Random::RandomNumber(std::uint32_t bound) {
    if (bound <= 1) return 0;  // one choice: nothing to draw
    // Lemire's multiply-and-shift, rejecting the few values that would make
    // some results more likely than others.
    std::uint64_t m = (Next() >> 32) * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        // This is 2^32 mod bound. For bound 3 it is 1, so only a low half of 0 is drawn again. It
        // is always below `bound`, so the test above skips the division for most draws when the
        // bound is small.
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = (Next() >> 32) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

}  // namespace quorvane::kit
