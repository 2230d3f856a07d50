// The shipped suggestions: loading data/suggest.txt (time, and the heap it
// keeps) and looking up a word, alone and in a sentence.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <utility>

#include "rewrite/suggestions.h"

namespace {

using quorvane::rewrite::SuggestionTable;

const std::filesystem::path kFile = std::filesystem::path(QUORVANE_SOURCE_DIR) / "data" / "suggest.txt";

void BM_LoadSuggestions(benchmark::State& state) {
    std::size_t held = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        SuggestionTable table;
        std::string error;
        if (!table.Load(kFile, &error)) state.SkipWithError(error.c_str());
        held = mallinfo2().uordblks - before;
        benchmark::DoNotOptimize(table.words());
    }
    state.counters["heap_MB"] = static_cast<double>(held) / (1 << 20);
}
BENCHMARK(BM_LoadSuggestions)->Unit(benchmark::kMillisecond);

const SuggestionTable& Table() {
    static const SuggestionTable table = [] {
        SuggestionTable t;
        std::string error;
        t.Load(kFile, &error);
        return t;
    }();
    return table;
}

// Arg 0: the word alone; 1: with its sentence; 2: a form found through its
// base word; 3: a word the table does not know.
void BM_Suggest(benchmark::State& state) {
    static const std::pair<const char*, const char*> kCases[] = {
        {"big", ""},
        {"big", "It was a big deal for the whole town, and everyone knew it."},
        {"Purchased", "They purchased three houses last year."},
        {"xylophones", "The xylophones were loud."},
    };
    const auto& [word, context] = kCases[state.range(0)];
    if (Table().words() == 0) state.SkipWithError("data/suggest.txt did not load");
    for (auto _ : state) benchmark::DoNotOptimize(Table().Suggest(word, context));
}
BENCHMARK(BM_Suggest)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
