// Spin and the spintax check on any text: no crash, and a balanced text
// spins to a text without braces.

#include <cstdlib>
#include <string>

#include "kit/spin.h"
#include "kit/spintax_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    quorvane::kit::Random random(size);
    const std::string out = quorvane::kit::Spin(text, random);
    const quorvane::kit::SpintaxCheck check = quorvane::kit::CheckSpintax(text);
    if (check.balanced && out.find_first_of("{}") != std::string::npos) std::abort();
    if (out.size() > text.size()) std::abort();  // spinning only ever removes
    return 0;
}
