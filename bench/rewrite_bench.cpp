// The rewriting engine with the shipped rule base: against the literal loop on
// a 1,000-word article, its speed on large texts, and loading the rule base.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "article_maker.h"
#include "rewrite/engine.h"
#include "support/literal_rewriter.h"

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

// The shipped demo articles, one after the other, repeated to `bytes`: real
// article prose, where about 40% of the words are terms of the rule base.
std::string DemoArticleText(std::size_t bytes) {
    std::string articles;
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(QUORVANE_SOURCE_DIR) / "data" / "apparticles")) {
        paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        articles.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        articles += "\r\n";
    }
    std::string text;
    while (text.size() < bytes) text += articles;
    text.resize(bytes);
    return text;
}

void BM_EngineDemoArticles(benchmark::State& state) {
    const std::string text = DemoArticleText(static_cast<std::size_t>(state.range(0)));
    const rewrite::RewriteEngine engine(ShippedRules());
    for (auto _ : state) benchmark::DoNotOptimize(engine.RewriteSpun(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EngineDemoArticles)->Arg(28 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// The rule file at `path` loaded and indexed once per iteration.
void LoadAndIndex(benchmark::State& state, const std::filesystem::path& path) {
    for (auto _ : state) {
        rewrite::RuleBase rules;
        std::string error;
        rules.Load(path, &error);
        const rewrite::RewriteEngine engine(std::move(rules));
        benchmark::DoNotOptimize(&engine);
    }
}

void BM_LoadAndIndexRules(benchmark::State& state) {
    LoadAndIndex(state, std::filesystem::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt");
}
BENCHMARK(BM_LoadAndIndexRules)->Unit(benchmark::kMillisecond);

// A rule base of 20,000 lines with phrases (article_maker.h): loading and
// indexing it, and rewriting ten megabytes with it.
const std::filesystem::path& SyntheticRuleFile() {
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / "quorvane-bench-rules-20000.txt";
        std::ofstream(p, std::ios::binary) << bench::MakeRules(20000, 1);
        return p;
    }();
    return path;
}

void BM_LoadAndIndexSyntheticRules(benchmark::State& state) {
    LoadAndIndex(state, SyntheticRuleFile());
}
BENCHMARK(BM_LoadAndIndexSyntheticRules)->Unit(benchmark::kMillisecond);

void BM_EngineSyntheticRules(benchmark::State& state) {
    rewrite::RuleBase rules;
    std::string error;
    rules.Load(SyntheticRuleFile(), &error);
    const rewrite::RewriteEngine engine(rules);
    const std::string text = bench::MakeText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine.RewriteSpun(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EngineSyntheticRules)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// A rule file of range(0) lines "{wordN|otherN}" (1,000,000 lines: 24 MB),
// loaded and indexed: time and memory grow with the file. The counter
// rss_per_rule_byte is the process's peak resident size over the file's size
// (the peak of the whole run so far, so run this benchmark alone:
// --benchmark_filter=BM_LoadManyRules).
void BM_LoadManyRules(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("quorvane-bench-rules-" + std::to_string(state.range(0)) + ".txt");
    {
        std::ofstream out(path, std::ios::binary);
        for (std::int64_t k = 0; k < state.range(0); ++k)
            out << "{word" << k << "|other" << k << "}\n";
    }
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    LoadAndIndex(state, path);
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["rss_per_rule_byte"] =
        static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadManyRules)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One rule line of range(0) terms: indexing costs time linear in the line,
// so the time per term stays flat as the line grows.
void BM_LoadLongRule(benchmark::State& state) {
    std::string line = "{";
    for (std::int64_t k = 0; k < state.range(0); ++k)
        line += (k > 0 ? "|w" : "w") + std::to_string(k);
    line += "}";
    const rewrite::RuleBase rules({line});
    for (auto _ : state) {
        const rewrite::RewriteEngine engine(rules);
        benchmark::DoNotOptimize(&engine);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_LoadLongRule)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
