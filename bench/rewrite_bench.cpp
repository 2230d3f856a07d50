// The rewriting engine with the shipped rule base: against the literal loop on
// a 1,000-word article, its speed on large texts, and loading the rule base.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// A thousand different articles, each rewritten and spun on its own as the
// site build does with every body: what each call costs besides the text.
void BM_EngineArticleByArticle(benchmark::State& state) {
    std::vector<std::string> articles;
    std::size_t bytes = 0;
    for (int i = 0; i < 1000; ++i) {
        articles.push_back(bench::MakeArticle(600, 1000 + static_cast<std::uint64_t>(i)));
        bytes += articles.back().size();
    }
    const rewrite::RewriteEngine engine(ShippedRules());
    kit::Random random(7);
    for (auto _ : state) {
        for (const std::string& article : articles)
            benchmark::DoNotOptimize(engine.RewriteAndSpin(article, random, {}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EngineArticleByArticle)->Unit(benchmark::kMillisecond);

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

// A figure of this process from /proc/self/status, in bytes ("VmRSS": the
// resident size now, "VmHWM": its peak).
double StatusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stod(line.substr(prefix.size())) * 1024.0;
    }
    return -1;
}

// What loading and indexing the rule file at `path` once adds to the resident
// size, at its peak and once the engine is made, in a child process of its own
// (so that nothing this process did before counts): the child resets its peak,
// notes its size, loads, and writes the two growths to a pipe.
struct LoadMemory {
    double peak = -1;
    double held = -1;
};
LoadMemory MeasureLoadMemory(const std::filesystem::path& path) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = StatusBytes("VmRSS");
        rewrite::RuleBase rules;
        std::string error;
        rules.Load(path, &error);
        const rewrite::RewriteEngine engine(std::move(rules));
        benchmark::DoNotOptimize(&engine);
        const LoadMemory grown{StatusBytes("VmHWM") - before, StatusBytes("VmRSS") - before};
        const bool written = ::write(fds[1], &grown, sizeof grown) == sizeof grown;
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    LoadMemory grown;
    if (pid < 0 || ::read(fds[0], &grown, sizeof grown) != sizeof grown) grown = {};
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return grown;
}

// Loading and indexing a large rule file: the time, and the memory it takes
// per byte of the file: peak_per_rule_byte at the peak of the loading,
// held_per_rule_byte once the engine is made (the program's own few megabytes
// not counted).
void LoadLargeRuleFile(benchmark::State& state, const std::filesystem::path& path) {
    const auto bytes = static_cast<double>(std::filesystem::file_size(path));
    // First, while this process holds little that a child could reuse.
    const LoadMemory grown = MeasureLoadMemory(path);
    LoadAndIndex(state, path);
    state.counters["peak_per_rule_byte"] = grown.peak / bytes;
    state.counters["held_per_rule_byte"] = grown.held / bytes;
    state.counters["rule_bytes"] = bytes;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    std::filesystem::remove(path);
}

// A rule file of range(0) lines "{wordN|otherN}" (1,000,000 lines: 24.8 MB).
void BM_LoadManyRules(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("quorvane-bench-rules-" + std::to_string(state.range(0)) + ".txt");
    {
        std::ofstream out(path, std::ios::binary);
        for (std::int64_t k = 0; k < state.range(0); ++k)
            out << "{word" << k << "|other" << k << "}\n";
    }
    LoadLargeRuleFile(state, path);
}
BENCHMARK(BM_LoadManyRules)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A rule file of range(0) lines of two to four terms, phrases among them
// (article_maker.h; 660,000 lines: 25 MB).
void BM_LoadManyPhraseRules(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("quorvane-bench-phrase-rules-" + std::to_string(state.range(0)) + ".txt");
    std::ofstream(path, std::ios::binary) << bench::MakeRules(static_cast<int>(state.range(0)), 1);
    LoadLargeRuleFile(state, path);
}
BENCHMARK(BM_LoadManyPhraseRules)->Arg(660000)->Unit(benchmark::kMillisecond);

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
