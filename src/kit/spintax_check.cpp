/*
 * Checks spintax in one pass, keeping a stack frame for each open group, and words the outcome as
 * a message. A closing brace folds its group's count into whatever encloses it, so variants are
 * counted without being built and nesting needs no recursion. Counts saturate one above the cap,
 * which Describe reports as "more than".
 */
#include "kit/spintax_check.h"

#include <vector>

#include "kit/unicode.h"

namespace quorvane::kit {
namespace {

// Saturating sum: kVariantCap + 1 stands for every larger count. Subtracting from the cap, once a
// is known not to exceed it, keeps the test itself from wrapping.
std::uint64_t CappedAdd(std::uint64_t a, std::uint64_t b) {
    return (a > kVariantCap || b > kVariantCap - a) ? kVariantCap + 1 : a + b;
}

// Dividing first keeps the product from wrapping. A saturated count stays saturated: with b = 1
// the quotient is kVariantCap, which a = kVariantCap + 1 exceeds.
std::uint64_t CappedMul(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) return 0;
    if (a > kVariantCap / b) return kVariantCap + 1;
    const std::uint64_t p = a * b;
    return p > kVariantCap ? kVariantCap + 1 : p;
}

struct Position {
    std::size_t line;
    std::size_t column;
};

}  // namespace

std::string SpintaxCheck::Describe() const {
    if (!balanced) {
        return "line " + std::to_string(line) + ", column " + std::to_string(column) +
               (brace == '{' ? ": \"{\" is never closed" : ": \"}\" was never opened");
    }
    if (variants > kVariantCap) return "more than 10^18 variants";
    return std::to_string(variants) + (variants == 1 ? " variant" : " variants");
}

SpintaxCheck CheckSpintax(std::string_view text) {
    // Options add and groups side by side multiply. In "{a|{b|c}}" the bar makes the outer sum 1,
    // the inner group closes as 1 + 1 = 2 and becomes the outer product, and the outer group
    // closes as 1 + 2 = 3.
    struct Frame {
        std::uint64_t sum;      // variants of the options already closed
        std::uint64_t product;  // variants of the option being read
        Position where;
    };
    std::vector<Frame> stack;
    std::uint64_t top = 1;
    SpintaxCheck result;
    Position pos{1, 1};
    bool have_stray_close = false;
    Position stray_close{};
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        std::size_t step = 1;
        if (c == '{') {
            stack.push_back({0, 1, pos});
        } else if (c == '|') {
            if (!stack.empty()) {
                stack.back().sum = CappedAdd(stack.back().sum, stack.back().product);
                stack.back().product = 1;
            }
        } else if (c == '}') {
            if (stack.empty()) {
                if (!have_stray_close) stray_close = pos;
                have_stray_close = true;
            } else {
                const std::uint64_t group = CappedAdd(stack.back().sum, stack.back().product);
                stack.pop_back();
                std::uint64_t& outer = stack.empty() ? top : stack.back().product;
                outer = CappedMul(outer, group);
            }
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            // Steps over the whole character, so that the column counts characters, not bytes.
            step = DecodeUtf8At(text, i).length;
        }
        // The CR of a CRLF moves neither line nor column; its LF then ends the line once.
        if (c == '\n' || (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))) {
            ++pos.line;
            pos.column = 1;
        } else if (c != '\r') {
            ++pos.column;
        }
        i += step;
    }
    // The first unbalanced brace in text order: a stray "}" or the outermost
    // "{" left open (the bottom of the stack).
    const bool open_left = !stack.empty();
    if (!open_left && !have_stray_close) {
        result.variants = top;
        return result;
    }
    result.balanced = false;
    const Position open_at = open_left ? stack.front().where : Position{};
    const bool open_first =
        open_left && (!have_stray_close || open_at.line < stray_close.line ||
                      (open_at.line == stray_close.line && open_at.column < stray_close.column));
    result.brace = open_first ? '{' : '}';
    result.line = open_first ? open_at.line : stray_close.line;
    result.column = open_first ? open_at.column : stray_close.column;
    return result;
}

}  // namespace quorvane::kit
