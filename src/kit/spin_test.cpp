#include "kit/spin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::kit {
namespace {

// Every variant that many spins of `text` produce.
std::set<std::string> Variants(const std::string& text, int spins = 400) {
    Random random(7);
    std::set<std::string> seen;
    for (int i = 0; i < spins; ++i) seen.insert(Spin(text, random));
    return seen;
}

TEST(Spin, VariantsTable) {
    using Set = std::set<std::string>;
    const struct {
        const char* text;
        Set want;
    } cases[] = {
        {"plain text", {"plain text"}},
        {"", {""}},
        {"a {big|large} dog", {"a big dog", "a large dog"}},
        {"{a|b|c}", {"a", "b", "c"}},
        {"{}", {""}},
        {"x{}y", {"xy"}},
        {"{a|}", {"a", ""}},
        {"{a|{b|c}}", {"a", "b", "c"}},
        {"{x{1|2}|y}z", {"x1z", "x2z", "yz"}},
        {"{a|b", {"{a|b"}},    // never closed
        {"a|b}", {"a|b}"}},    // never opened
        {"{a|{b}", {"{a|b"}},  // the outer "{" stays literal
        {"{a}}", {"a}"}},
        {"}{", {"}{"}},
        {"x | y", {"x | y"}},
        {"{{a|b}|{c|d}}", {"a", "b", "c", "d"}},
        {"\xC3\xA9{\xC3\xA0|\xE2\x82\xAC}", {"\xC3\xA9\xC3\xA0", "\xC3\xA9\xE2\x82\xAC"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Variants(c.text), c.want) << c.text;
}

// The spinner passes over eight bytes at a time that hold no brace or bar:
// braces at every place in such a word are still found, and bytes that differ
// from "{", "|" and "}" only in their top bit (0xFB to 0xFD) are text.
TEST(Spin, FindsBracesAtEveryPlaceOfAWordAndNoneInBytesAboveAscii) {
    for (std::size_t pad = 0; pad <= 17; ++pad) {
        const std::string before(pad, 'a');
        const std::string after(17 - pad, 'c');
        const std::string high = "\xFB\xFC\xFD";
        const std::string text = before + high + "{b|d}" + after + high + "|x}";
        const std::set<std::string> want = {before + high + "b" + after + high + "|x}",
                                            before + high + "d" + after + high + "|x}"};
        EXPECT_EQ(Variants(text), want) << "pad " << pad;
    }
}

// Spintax spun the plain way: braces paired with a stack over the whole text,
// then each group's option chosen and spun in turn, left to right.
class ReferenceSpinner {
public:
    explicit ReferenceSpinner(std::string_view text) : text_(text), close_(text.size(), 0) {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '{') open.push_back(i);
            if (text[i] == '}' && !open.empty()) {
                close_[open.back()] = i;
                open.pop_back();
            }
        }
    }
    std::string Spin(Random& random) const {
        std::string out;
        Emit(0, text_.size(), random, out);
        return out;
    }

private:
    void Emit(std::size_t from, std::size_t to, Random& random, std::string& out) const {
        for (std::size_t i = from; i < to; ++i) {
            if (text_[i] != '{' || close_[i] == 0) {
                out.push_back(text_[i]);
                continue;
            }
            std::vector<std::size_t> cuts = {i};  // the "{" and each bar of this level
            for (std::size_t j = i + 1; j < close_[i]; ++j) {
                if (text_[j] == '{' && close_[j] != 0) j = close_[j];
                else if (text_[j] == '|') cuts.push_back(j);
            }
            cuts.push_back(close_[i]);
            const std::size_t choice =
                random.RandomNumber(static_cast<std::uint32_t>(cuts.size() - 1));
            Emit(cuts[choice] + 1, cuts[choice + 1], random, out);
            i = close_[i];
        }
    }

    std::string_view text_;
    std::vector<std::size_t> close_;  // of each paired "{", where its "}" stands
};

TEST(Spin, SpinsAsThePlainWayOnGeneratedSpintax) {
    Random make(11);
    const char alphabet[] = {'a', 'b', ' ', '{', '{', '|', '|', '}', '}', '\xFC'};
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const std::uint32_t length = make.RandomNumber(40);
        for (std::uint32_t i = 0; i < length; ++i)
            text.push_back(alphabet[make.RandomNumber(sizeof alphabet)]);
        Random one(static_cast<std::uint64_t>(n)), two(static_cast<std::uint64_t>(n));
        ASSERT_EQ(Spin(text, one), ReferenceSpinner(text).Spin(two)) << "[" << text << "]";
        ASSERT_EQ(one.RandomNumber(1000), two.RandomNumber(1000)) << "[" << text << "]";
    }
}

TEST(Spin, SameSeedSameVariant) {
    const std::string text = "{a|b|c} {d|e|f} {g|h|i} {j|k|{l|m}}";
    Random one(42), two(42), other(43);
    const std::string first = Spin(text, one);
    EXPECT_EQ(first, Spin(text, two));
    bool differs = false;
    for (int i = 0; i < 20 && !differs; ++i) differs = Spin(text, other) != first;
    EXPECT_TRUE(differs);
}

TEST(Spin, DeepNestingDoesNotOverflow) {
    const std::size_t depth = 1'000'000;
    Random random(1);
    // Never closed: all literal.
    const std::string open(depth, '{');
    EXPECT_EQ(Spin(open, random), open);
    // Fully nested groups with one option each.
    const std::string nested = std::string(depth, '{') + "x" + std::string(depth, '}');
    EXPECT_EQ(Spin(nested, random), "x");
    // Options at every level.
    std::string mixed;
    for (std::size_t i = 0; i < depth / 4; ++i) mixed += "{a|";
    for (std::size_t i = 0; i < depth / 4; ++i) mixed += "b}";
    const std::string out = Spin(mixed, random);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out.find_first_of("{|}"), std::string::npos);
}

TEST(Spin, SpinKitLeavesItsTextAlone) {
    SpinKit kit;
    kit.Text = "{a|b}";
    Random random(3);
    const std::string out = kit.Spin(random);
    EXPECT_TRUE(out == "a" || out == "b");
    EXPECT_EQ(kit.Text, "{a|b}");
}

}  // namespace
}  // namespace quorvane::kit
