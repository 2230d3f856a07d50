// Builds from the command line with the articles rewritten: the rule file,
// the seed and the rewrite settings.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "command_test_fixture.h"
#include "support/site_files.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using testing::Command;
using testing::HomeTest;
using testing::HtmlPages;
using testing::Outcome;
using testing::ReadAll;

// Rewriting switched on without a usable rule file: the pages are built
// unchanged, and the failed rule load is listed and makes the build fail.
TEST_F(HomeTest, RewrittenBuildWithoutUsableRulesFails) {
    const fs::path rules = home_ / "rwdb.txt";
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::string reason;
    } cases[] = {
        {"missing", [&] { fs::remove(rules); }, "No such file or directory"},
        {"empty", [&] { std::ofstream(rules, std::ios::trunc); }, "it holds no rule"},
    };
    // The same seed without rewriting: the pages every case must write.
    ASSERT_EQ(Command({"demo", "--home", home_.string(), "--seed", "3"}).status, 0);
    const std::map<std::string, std::string> plain = HtmlPages(Site());
    ASSERT_EQ(plain.size(), 12u);
    for (const auto& c : cases) {
        fs::remove_all(home_ / "output");
        fs::remove_all(rules);
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data" / "rwdb.txt", rules);
        c.spoil();
        const Outcome run = Command(
            {"demo", "--home", home_.string(), "--seed", "3", "--set", "rewrite_articles=true"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, (Site() / "index.html").string() + "\n") << c.name;
        EXPECT_EQ(run.err, "quorvane: built 12 pages; 1 step failed:\n  load rules '" +
                               rules.string() + "': " + c.reason + "\n")
            << c.name;
        const std::string original = ReadAll(home_ / "apparticles" / "exercise and mood.txt");
        EXPECT_NE(ReadAll(Site() / "exercise-and-mood.html").find(original.substr(18, 60)),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(HtmlPages(Site()), plain) << c.name;
    }
}

TEST_F(HomeTest, SeededRewrittenBuildsRepeat) {
    std::string first;
    for (int round = 0; round < 2; ++round) {
        const Outcome run = Command(
            {"demo", "--home", home_.string(), "--seed", "11", "--set", "rewrite_articles=true"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = ReadAll(Site() / "exercise-and-mood.html");
        if (round == 0) first = page;
        EXPECT_EQ(page, first);
    }
    // The same build without rewriting gives another page.
    const Outcome plain = Command({"demo", "--home", home_.string(), "--seed", "11"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(ReadAll(Site() / "exercise-and-mood.html"), first) << "the body was not rewritten";
}

// keep_capitals and keep_original reach the rewrite of the build. With the
// one rule {big|large}, "It was a Big dog, a BIG one." comes out of each of
// many seeded builds as one of the variants of its dressed groups, and over
// the seeds every variant turns up.
TEST_F(HomeTest, BuildDressesTheGroupsAsTheSettingsSay) {
    std::ofstream(home_ / "rwdb.txt", std::ios::trunc) << "{big|large}\n";
    for (const char* n : {"one", "two", "three", "four", "five"})
        dir_.Write(std::string("arts/") + n + ".txt", "It was a Big dog, a BIG one.");
    const std::string arts = (dir_ / "arts").string();
    static const std::regex sentence(R"re(It was a (\w+) dog, a (\w+) one\.)re");
    const struct {
        std::vector<std::string> sets;
        std::set<std::string> variants;  // the two words of the sentence
    } cases[] = {
        {{}, {"large large"}},
        {{"keep_capitals=true"}, {"Large LARGE"}},
        {{"keep_original=true"}, {"Big BIG", "Big large", "large BIG", "large large"}},
        {{"keep_capitals=true", "keep_original=true"},
         {"Big BIG", "Big LARGE", "Large BIG", "Large LARGE"}},
    };
    for (const auto& c : cases) {
        std::set<std::string> seen;
        for (int seed = 0; seed < 40; ++seed) {
            std::vector<std::string> args = {"build",
                                             "--home",
                                             home_.string(),
                                             "--articles",
                                             arts,
                                             "--main",
                                             "one.txt",
                                             "--featured",
                                             "two.txt",
                                             "--featured",
                                             "three.txt",
                                             "--featured",
                                             "four.txt",
                                             "--featured",
                                             "five.txt",
                                             "--seed",
                                             std::to_string(seed),
                                             "--set",
                                             "rewrite_articles=true"};
            for (const std::string& set : c.sets) args.insert(args.end(), {"--set", set});
            const Outcome run = Command(args);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            const std::string page = ReadAll(Site() / "two.html");
            std::smatch words;
            ASSERT_TRUE(std::regex_search(page, words, sentence)) << page;
            seen.insert(words[1].str() + " " + words[2].str());
        }
        EXPECT_EQ(seen, c.variants) << ::testing::PrintToString(c.sets);
    }
}

}  // namespace
}  // namespace quorvane
