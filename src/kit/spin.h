#pragma once
// Spintax: "{" option "|" option ... "}" stands for one of its options.

#include <string>
#include <string_view>

#include "kit/tool_kit.h"

namespace quorvane::kit {

// One variant of `spintax`: every group is replaced by one of its options,
// chosen with `random`; a chosen option's own groups are spun too. "{}" gives
// "", an empty option may be chosen, and a "{" that is never closed or a "}"
// that was never opened stays as literal text, as does a "|" outside every
// group. Linear in the input and free of recursion, whatever the nesting.
std::string Spin(std::string_view spintax, Random& random);

// The spinner component: a text to work on and the spin of it. Spin never
// changes Text.
struct SpinKit {
    std::string Text;
    std::string Spin(Random& random) const { return kit::Spin(Text, random); }
};

}  // namespace quorvane::kit
