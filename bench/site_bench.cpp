// The whole site build of 100, 1,000 and 10,000 generated articles of 600
// words, five of them selected, without rewriting, with one and with two
// page writers besides the build's own thread (which writes pages too). Each
// build replaces the site of the one before.
// Then the formatting of one body and the tag substitution of one page, row
// after row and with the plan worked out once: the larger part of a page's
// own work.

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "article_maker.h"
#include "kit/file_kit.h"
#include "site/build.h"
#include "site/folder_listing.h"
#include "site/site_pages.h"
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
        f.request.slots[k] = {(f.request.article_folder / name).string(), name};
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

// The demo articles hold quotes and emphasis phrases; the generated ones hold
// "never" and "important" often.
void BM_FormatBody(benchmark::State& state) {
    const std::string demo = fs::path(QUORVANE_SOURCE_DIR) / "data" / "apparticles";
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(demo)) {
        std::string text;
        std::string error;
        if (kit::LoadTextFile(entry.path(), &text, &error)) texts.push_back(text);
    }
    for (int i = 0; i < 10; ++i) texts.push_back(bench::MakeArticle(600, i));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            std::string body = site::ApplyEmphasisAndQuotes(site::LineBreaksToHtml(text));
            bytes += text.size();
            benchmark::DoNotOptimize(body);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FormatBody);

// The tag substitution of one rest page: the article template of variation 1
// with the values such a page has.
void BM_SubstituteArticlePage(benchmark::State& state) {
    std::string page_template;
    std::string error;
    kit::LoadTextFile(fs::path(QUORVANE_SOURCE_DIR) / "data" / "template1_novideo" / "article.html",
                      &page_template, &error);
    std::array<std::string, site::kTags.size()> values;
    for (int row = 0; row < 9; ++row) values[row] = "Setting " + std::to_string(row);
    for (int k = 0; k < 4; ++k) {
        values[9 + k] = "A first sentence of the linked article number " + std::to_string(k) + ".";
        values[15 + k] = "Article Number " + std::to_string(k);
        values[19 + k] = "./article-number-" + std::to_string(k) + ".html";
    }
    values[13] = "Article Number 500";
    values[14] = site::ApplyEmphasisAndQuotes(site::LineBreaksToHtml(bench::MakeArticle(600, 5)));
    values[23] = "Read More";
    values[24] = "Related Articles";
    site::TagPlan plan(page_template, 1, 25);
    site::TagValues settings;
    for (int row = 0; row < 9; ++row) settings[row] = values[row];
    plan.FixRows(settings, 9);
    for (auto _ : state) {
        std::string page = plan.Fill(values);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_SubstituteArticlePage);

}  // namespace

BENCHMARK_MAIN();
