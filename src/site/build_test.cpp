#include "site/build.h"

#include <gtest/gtest.h>

#include <map>

#include "kit/file_kit.h"
#include "site/folder_listing.h"
#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;
using quorvane::testing::ReadAll;
using quorvane::testing::TempDir;

// A program folder with small templates of variation 1 and an article folder.
struct SiteFixture {
    SiteFixture() {
        home_ = dir_ / "home";
        dir_.Write("home/template1/index.html", "INDEX video #ADTUBEID# #ARTICLE_TITLE# #ARTICLELINK_1#");
        dir_.Write("home/template1/article.html",
                   "ARTICLE video #ARTICLE_TITLE# [#ARTICLELINK_1# #ARTICLELINK_2# #ARTICLELINK_3# "
                   "#ARTICLELINK_4#] #ARTICLE_CONTENT#");
        dir_.Write("home/template1/assets/style.css", "css");
        dir_.Write("home/template1/assets/images/bg.jpg", "template bg");
        dir_.Write("home/template1_novideo/index.html", "INDEX plain #ARTICLE_TITLE#");
        dir_.Write("home/template1_novideo/article.html",
                   "ARTICLE plain [#ARTICLELINK_1# #ARTICLELINK_2# #ARTICLELINK_3# #ARTICLELINK_4#] "
                   "#ARTICLE_CONTENT#");
        dir_.Write("home/template1_novideo/assets/style.css", "novideo css");
        dir_.Write("home/appimages/pic.jpg", "picture bytes");
        for (const char* name : {"m.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt"}) AddArticle(name);
        request_.program_folder = home_;
        request_.article_folder = dir_ / "arts";
        request_.background = (home_ / "appimages" / "pic.jpg").string();
        const char* chosen[5] = {"m.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt"};
        for (int k = 0; k < 5; ++k) request_.lblSelected[k] = {(dir_ / "arts" / chosen[k]).string(), chosen[k]};
    }

    void AddArticle(const std::string& name) {
        dir_.Write("arts/" + name, "Line of " + name + "\nBody.");
    }

    BuildReport Build() {
        std::string error;
        ListFiles(request_.article_folder, ".txt", &request_.article_files, &error);
        kit::Random random(7);
        return BuildSite(request_, random, nullptr, observer_);
    }

    fs::path Site() const { return home_ / "output" / "template1"; }

    std::vector<std::string> SiteFiles() const {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(Site())) {
            if (e.is_regular_file()) files.push_back(e.path().lexically_relative(Site()).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    struct Observer : BuildObserver {
        bool ConfirmReplace(const std::string&) override {
            ++questions;
            return answer;
        }
        int questions = 0;
        bool answer = true;
    };

    TempDir dir_;
    fs::path home_;
    BuildRequest request_;
    Observer observer_;
};

class BuildTest : public ::testing::Test, protected SiteFixture {};

TEST(BuildRefusal, ChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(SiteFixture*)> spoil;
        const char* title;
        std::function<std::string(const SiteFixture&)> message;
    };
    auto fixed = [](const char* text) { return [text](const SiteFixture&) { return std::string(text); }; };
    auto unreadable = [](const char* file) {
        return [file](const SiteFixture& t) {
            return "Cannot build the site: cannot read template '" + (t.home_ / file).string() +
                   "': No such file or directory";
        };
    };
    const Case cases[] = {
        {"empty slot 2", [](SiteFixture* t) { t->request_.lblSelected[2] = {}; }, "Missing Info",
         fixed("You need to select more articles for your site.")},
        {"no background", [](SiteFixture* t) { t->request_.background = ""; }, "Error",
         fixed("Please select a background.")},
        {"missing template file",
         [](SiteFixture* t) { fs::remove(t->home_ / "template1_novideo" / "article.html"); }, "Error",
         unreadable("template1_novideo/article.html")},
        {"missing template variation",
         [](SiteFixture* t) { t->request_.settings.cboVariation = "3"; }, "Error",
         unreadable("template3_novideo/index.html")},
        {"variation that leaves the output folder",
         [](SiteFixture* t) { t->request_.settings.cboVariation = "/../../x"; }, "Error",
         fixed("The template variation '/../../x' cannot be used: it must not contain \"/\".")},
    };
    for (const Case& c : cases) {
        SiteFixture fresh;
        c.spoil(&fresh);
        const BuildReport report = fresh.Build();
        EXPECT_EQ(report.status, BuildStatus::kRefused) << c.name;
        EXPECT_EQ(report.title, c.title) << c.name;
        EXPECT_EQ(report.message, c.message(fresh)) << c.name;
        EXPECT_FALSE(fs::exists(fresh.home_ / "output")) << c.name;
    }
}

TEST_F(BuildTest, FiveArticlesGiveIndexAndFourPages) {
    const BuildReport report = Build();
    ASSERT_EQ(report.status, BuildStatus::kDone) << report.message;
    EXPECT_EQ(report.message, "Done! Process complete. Click the 'Open Output Folder' to see the site");
    EXPECT_EQ(SiteFiles(), (std::vector<std::string>{"assets/images/bg.jpg", "assets/style.css",
                                                     "f1.html", "f2.html", "f3.html", "f4.html",
                                                     "index.html"}));
    EXPECT_TRUE(report.lstNotFeatured.empty());
    EXPECT_TRUE(report.lstNotFeatured2.empty());
    // The pages come from the no-video templates, the assets from the video folder.
    EXPECT_EQ(ReadAll(Site() / "index.html"), "INDEX plain M");
    EXPECT_EQ(ReadAll(Site() / "assets" / "style.css"), "css");
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "bg.jpg"), "picture bytes");
    // Featured page 3 links items 4, 0, 1, 2; the main article's box goes to the index.
    EXPECT_EQ(ReadAll(Site() / "f3.html"),
              "ARTICLE plain [./f4.html ./index.html ./f1.html ./f2.html] Line of f3.txt<br><br>\nBody.");
    std::vector<std::string> order;
    for (const PageWritten& p : report.pages) order.push_back(p.file);
    EXPECT_EQ(order, (std::vector<std::string>{"index.html", "f1.html", "f2.html", "f3.html", "f4.html"}));
}

TEST_F(BuildTest, VideoIdChoosesTheVideoTemplates) {
    request_.settings.txtVideoUrl = " ";
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    EXPECT_EQ(ReadAll(Site() / "index.html"), "INDEX video   M ./f1.html");
}

TEST_F(BuildTest, RestPagesLinkTheBoxesOfTheLastFeaturedPage) {
    AddArticle("rest a.txt");
    AddArticle("Rest_B.TXT");
    const BuildReport report = Build();
    ASSERT_EQ(report.status, BuildStatus::kDone) << report.message;
    EXPECT_EQ(report.lstNotFeatured, (std::vector<std::string>{"rest a.txt", "Rest_B.TXT"}));
    const std::string page = ReadAll(Site() / "rest-a.html");
    EXPECT_EQ(page.substr(0, page.find(']') + 1),
              "ARTICLE plain [./index.html ./f1.html ./f2.html ./f3.html]");
    EXPECT_NE(page.find("<a href=\"./Rest-B.html\">Line of Rest_B.TXT</a>"), std::string::npos);
    EXPECT_TRUE(fs::exists(Site() / "Rest-B.html"));
}

TEST_F(BuildTest, OldPagesGoOtherFilesStay) {
    dir_.Write("home/output/template1/old page.html", "old");
    dir_.Write("home/output/template1/OLD.HTML", "old");
    dir_.Write("home/output/template1/keep.txt", "kept");
    dir_.Write("home/output/template1/assets/images/mine.png", "kept");
    dir_.Write("home/output/template1/sub/deep.html", "kept");
    observer_.answer = false;  // keep the files the template would replace
    dir_.Write("home/output/template1/assets/style.css", "mine");
    ASSERT_EQ(Build().status, BuildStatus::kDone);
    EXPECT_FALSE(fs::exists(Site() / "old page.html"));
    EXPECT_FALSE(fs::exists(Site() / "OLD.HTML"));
    EXPECT_EQ(ReadAll(Site() / "keep.txt"), "kept");
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "mine.png"), "kept");
    EXPECT_EQ(ReadAll(Site() / "sub" / "deep.html"), "kept");
    EXPECT_EQ(observer_.questions, 1);
    EXPECT_EQ(ReadAll(Site() / "assets" / "style.css"), "mine");
    EXPECT_EQ(ReadAll(Site() / "assets" / "images" / "bg.jpg"), "picture bytes");
}

TEST_F(BuildTest, RestArticlesAreRecognisedByName) {
    // Slot 1 holds an article of another folder that has the same name as a
    // listed article: the listed one is not a rest article.
    dir_.Write("other/f1.txt", "Other f1\nText.");
    request_.lblSelected[1] = {(dir_ / "other" / "f1.txt").string(), "f1.txt"};
    const BuildReport report = Build();
    EXPECT_TRUE(report.lstNotFeatured.empty());
    EXPECT_EQ(ReadAll(Site() / "f1.html").substr(0, 48), "ARTICLE plain [./f2.html ./f3.html ./f4.html ./i");
}

TEST_F(BuildTest, ProblemsAreReportedAndTheRestIsWritten) {
    AddArticle("a.txt");
    dir_.Write("arts/index.txt", "Index article\nIt replaces the index page.");
    fs::create_directory(dir_ / "arts" / "folder.txt");
    const std::string gone = (dir_ / "arts" / "gone.txt").string();
    request_.lblSelected[2] = {gone, "gone.txt"};
    const BuildReport report = Build();
    EXPECT_EQ(report.status, BuildStatus::kFailedSteps);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].step, "write page");
    EXPECT_EQ(report.failures[0].reason, "cannot read article '" + gone + "': No such file or directory");
    EXPECT_EQ(report.message,
              "Done! Process complete. Click the 'Open Output Folder' to see the site\n\n"
              "These steps failed:\n- write page '" + (Site() / "gone.html").string() +
                  "': cannot read article '" + gone + "': No such file or directory");
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{"'" + (dir_ / "arts" / "index.txt").string() + "' and '" +
                                            (dir_ / "arts" / "m.txt").string() +
                                            "' both make the page 'index.html': the later one "
                                            "replaces the earlier",
                                        "cannot read article '" + gone + "': No such file or directory"}));
    EXPECT_TRUE(fs::exists(Site() / "a.html"));
    EXPECT_EQ(report.lstNotFeatured, (std::vector<std::string>{"a.txt", "f2.txt", "index.txt"}));
}

TEST_F(BuildTest, ArticlesAreNeverChangedAndSeededBuildsRepeat) {
    AddArticle("a.txt");
    AddArticle("b.txt");
    dir_.Write("arts/quotes.txt", "\x93Quoted\x94 it\x92s \xEF\xBB\xBF");
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(dir_ / "arts")) before[e.path()] = ReadAll(e.path());
    Build();
    std::map<std::string, std::string> first;
    for (const auto& f : SiteFiles()) first[f] = ReadAll(Site() / f);
    Build();
    for (const auto& f : SiteFiles()) EXPECT_EQ(ReadAll(Site() / f), first[f]) << f;
    for (const auto& [path, bytes] : before) EXPECT_EQ(ReadAll(path), bytes) << path;
    // A Windows-1252 article reaches its page as UTF-8 with its quotes turned into references.
    EXPECT_NE(first["quotes.html"].find("&#34;Quoted&#34; it&#39;s \xC3\xAF\xC2\xBB\xC2\xBF"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::site
