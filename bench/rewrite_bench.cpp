// The rewriting engine with the shipped rule base: against the literal loop on
// a 1,000-word article, its speed on large texts, and loading the rule base.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "article_maker.h"
#include "literal_rewriter.h"
#include "rewrite/engine.h"

namespace {

using namespace quorvane;

const rewrite::RuleBase& ShippedRules() {
    static const rewrite::RuleBase rules = [] {
        rewrite::RuleBase r;
        std::string error;
        r.Load(std::filesystem::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt", &error);
        return r;
    }();
    return rules;
}


void BM_LiteralLoop1000Words(benchmark::State& state) {
    const std::string article = bench::MakeArticle(1000, 42);
    for (auto _ : state) benchmark::DoNotOptimize(testing::LiteralRewrite(ShippedRules(), article));
}
BENCHMARK(BM_LiteralLoop1000Words)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Engine1000Words(benchmark::State& state) {
    const std::string article = bench::MakeArticle(1000, 42);
    const rewrite::RewriteEngine engine(ShippedRules());
    for (auto _ : state) benchmark::DoNotOptimize(engine.RewriteSpun(article));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.size()));
}
BENCHMARK(BM_Engine1000Words)->Unit(benchmark::kMicrosecond);

void BM_EngineLargeText(benchmark::State& state) {
    const std::string text = bench::MakeText(static_cast<std::size_t>(state.range(0)));
    const rewrite::RewriteEngine engine(ShippedRules());
    for (auto _ : state) benchmark::DoNotOptimize(engine.RewriteSpun(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EngineLargeText)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_LoadAndIndexRules(benchmark::State& state) {
    const auto path = std::filesystem::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt";
    for (auto _ : state) {
        rewrite::RuleBase rules;
        std::string error;
        rules.Load(path, &error);
        const rewrite::RewriteEngine engine(rules);
        benchmark::DoNotOptimize(&engine);
    }
}
BENCHMARK(BM_LoadAndIndexRules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
