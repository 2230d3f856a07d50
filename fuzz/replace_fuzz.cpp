// TextKit.Replace in both modes against a plain left-to-right search.

#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "kit/text_kit.h"
#include "kit/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = quorvane::fuzz::Parts(data, size, 3);
    const std::string& text = parts[0];
    const std::string& find = parts[1];
    const std::string& with = parts[2];
    // Mode 0 against std::string's own search.
    std::string want;
    if (find.empty()) {
        want = text;
    } else {
        std::size_t pos = 0;
        for (std::size_t at; (at = text.find(find, pos)) != std::string::npos;
             pos = at + find.size()) {
            want += text.substr(pos, at - pos) + with;
        }
        want += text.substr(pos);
    }
    if (quorvane::kit::Replace(text, find, with, 0) != want) std::abort();
    // Mode 1 on texts that lower-case to themselves is mode 0.
    const std::string lowered = quorvane::kit::Replace(text, find, with, 1);
    if (quorvane::kit::LowerCase(text) == text && quorvane::kit::LowerCase(find) == find &&
        quorvane::kit::IsValidUtf8(text) && quorvane::kit::IsValidUtf8(find) && lowered != want) {
        std::abort();
    }
    return 0;
}
