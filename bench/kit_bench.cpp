// Text replacement and spinning over large texts.

#include <benchmark/benchmark.h>

#include "article_maker.h"
#include "kit/spin.h"
#include "kit/text_kit.h"

namespace {

using namespace quorvane;

// The text is built once, before the timed loop, so that only the replacement is measured;
// MakeText cuts it to exactly range(0) bytes. Each hit grows the result by seven bytes.
void BM_ReplaceExact(benchmark::State& state) {
    const std::string text = bench::MakeText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kit::Replace(text, "garden", "<b>garden</b>", 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReplaceExact)->Arg(1 << 20)->Arg(16 << 20);

// Here each hit shrinks the result, six bytes becoming one.
void BM_ReplaceIgnoringCase(benchmark::State& state) {
    const std::string text = bench::MakeText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kit::Replace(text, "Garden", "x", 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReplaceIgnoringCase)->Arg(1 << 20);

// A spintax of about 1 MB holding `groups` groups, some of them nested.
std::string Spintax(int groups) {
    std::string text;
    // The fixed seed gives the same mix of groups in every run.
    kit::Random random(5);
    const std::size_t target = 1 << 20;
    // The bytes each group may take up with its padding; `groups` must not be zero.
    const std::size_t filler = target / static_cast<std::size_t>(groups);
    for (int g = 0; g < groups; ++g) {
        text += random.RandomNumber(4) == 0 ? "{big|large|{huge|vast}}" : "{small|little|tiny}";
        // With 10,000 groups the filler is 104, so 80 x's follow a group of 19 or 23 bytes. With
        // 100,000 it is 10, and the unsigned subtraction would wrap to a huge length, hence the
        // single x.
        text += std::string(filler > 24 ? filler - 24 : 1, 'x');
        text += ' ';
    }
    return text;
}

void BM_Spin(benchmark::State& state) {
    const std::string text = Spintax(static_cast<int>(state.range(0)));
    kit::Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(kit::Spin(text, random));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Spin)->Arg(100000)->Arg(10000);

// A text without braces, as every article that holds no spintax: the spin
// that comes before each rewrite costs one search and one copy.
void BM_SpinTextWithoutBraces(benchmark::State& state) {
    const std::string text = bench::MakeText(static_cast<std::size_t>(state.range(0)));
    kit::Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(kit::Spin(text, random));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SpinTextWithoutBraces)->Arg(10 << 20);

void BM_SpinDeepNesting(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    // A depth of 3 gives "{{{x|y}}}": only the innermost group offers a choice, the others just
    // wrap it.
    const std::string text = std::string(depth, '{') + "x|y" + std::string(depth, '}');
    kit::Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(kit::Spin(text, random));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// The depths lie sixteen times apart, so a cost that grows faster than the text shows as a drop in
// bytes per second.
BENCHMARK(BM_SpinDeepNesting)->Arg(1 << 16)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
