// File decoding: any bytes give valid UTF-8, and its lines hold no break.

#include <cstdlib>
#include <string>

#include "kit/file_kit.h"
#include "kit/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = quorvane::kit::DecodeText(bytes);
    if (!quorvane::kit::IsValidUtf8(text)) std::abort();
    for (const std::string& line : quorvane::kit::SplitLines(text)) {
        if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    return 0;
}
