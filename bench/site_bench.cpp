// The whole site build of 100, 1,000 and 10,000 generated articles of 600
// words, five of them selected, without rewriting, with one and with two
// threads writing pages. Each build replaces the site of the one before.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "article_maker.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvane;

struct Fixture {
    testing::TempDir dir;
    site::BuildRequest request;
};

Fixture& FixtureFor(int articles) {
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& slot = made[articles];
    if (slot) return *slot;
    slot = std::make_unique<Fixture>();
    Fixture& f = *slot;
    const fs::path home = f.dir / "home";
    const fs::path data = fs::path(QUORVANE_SOURCE_DIR) / "data";
    fs::create_directories(home);
    for (const char* folder : {"template1", "template1_novideo", "appimages"}) {
        fs::copy(data / folder, home / folder, fs::copy_options::recursive);
    }
    for (int i = 0; i < articles; ++i) {
        f.dir.Write("arts/article number " + std::to_string(i) + ".txt",
                    bench::MakeArticle(600, i));
    }
    f.request.program_folder = home;
    f.request.article_folder = f.dir / "arts";
    std::string error;
    site::ListFiles(f.request.article_folder, ".txt", &f.request.article_files, &error);
    for (int k = 0; k < 5; ++k) {
        const std::string name = f.request.article_files[static_cast<std::size_t>(k)];
        f.request.lblSelected[k] = {(f.request.article_folder / name).string(), name};
    }
    f.request.background = (home / "appimages" / "Image288.jpg").string();
    f.request.settings.txtSiteName = "Bench";
    return f;
}

void BM_BuildSite(benchmark::State& state) {
    Fixture& f = FixtureFor(static_cast<int>(state.range(0)));
    site::BuildObserver observer;
    site::BuildRequest request = f.request;
    request.page_threads = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        kit::Random random(1);
        const site::BuildReport report = site::BuildSite(request, random, nullptr, observer);
        if (report.status != site::BuildStatus::kDone) state.SkipWithError(report.message.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildSite)
    ->ArgsProduct({{100, 1000, 10000}, {1, 2}})
    ->ArgNames({"articles", "threads"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
