/*
 * Checks how a build is planned, without staging anything: requests and folder listings are made
 * up in memory, the planner fills a SitePlan, and the plan is compared as text. Small helpers turn
 * pages, failures, planned files and walk problems into one line each, so that a failed comparison
 * prints readable lines and also pins their order. The page tests go through PlanPages, the file
 * tests through PlanKeptFiles and PlanTemplateFiles.
 */
#include "site/site_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane::site {
namespace {

namespace fs = std::filesystem;

// A plan's pages in one line each: "name <- article [index] [shared] [refused]".
std::vector<std::string> PageLines(const SitePlan& plan) {
    std::vector<std::string> lines;
    for (const PlannedPage& page : plan.pages) {
        std::string line = page.name + " <- " + page.article;
        if (page.index_page) line += " index";
        if (page.name_shared) line += " shared";
        if (page.refused) line += " refused";
        lines.push_back(line);
    }
    return lines;
}

// The number in front is the page's place in writing order, counted from 0: a failure of the third
// slot starts with "2".
std::vector<std::string> FailureLines(const std::vector<NumberedFailure>& failures) {
    std::vector<std::string> lines;
    for (const auto& [number, f] : failures)
        lines.push_back(std::to_string(number) + " " + f.step + " " + f.path + ": " + f.reason);
    return lines;
}

// Slot k gets both the full path and the bare name, so "m.txt" becomes "/a/m.txt" and "m.txt". The
// listed files stay relative to the article folder. The caller must not pass more names than the
// request has slots, since k is not checked here.
BuildRequest RequestOf(const std::vector<std::string>& slots, std::vector<std::string> listed) {
    BuildRequest request;
    request.article_folder = "/a";
    for (std::size_t k = 0; k < slots.size(); ++k) {
        request.slots[k] = {"/a/" + slots[k], slots[k]};
    }
    request.article_files = std::move(listed);
    return request;
}

TEST(SitePlan, PagesInWritingOrderWithTheirNamesAndRefusals) {
    // A page that shares its name because the same article fills two slots is written twice and
    // marked shared. Two different articles that meet at one name, as "a b.txt" and "a-b.txt" do
    // at a-b.html, give a refusal and a numbered failure instead. Listed articles that already
    // fill a slot get no second page.
    const struct {
        const char* name;
        std::vector<std::string> slots;
        std::vector<std::string> listed;
        std::vector<std::string> pages;
        std::vector<std::string> failures;
    } cases[] = {
        {"five slots and two rest articles",
         {"m.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt"},
         {"f1.txt", "m.txt", "r b.txt", "f2.txt", "f3.txt", "f4.txt", "a.txt"},
         {"index.html <- /a/m.txt index", "f1.html <- /a/f1.txt", "f2.html <- /a/f2.txt",
          "f3.html <- /a/f3.txt", "f4.html <- /a/f4.txt", "r-b.html <- /a/r b.txt",
          "a.html <- /a/a.txt"},
         {}},
        {"the same article in two featured slots writes its page twice",
         {"m.txt", "f1.txt", "f1.txt", "f3.txt", "f4.txt"},
         {},
         {"index.html <- /a/m.txt index", "f1.html <- /a/f1.txt shared",
          "f1.html <- /a/f1.txt shared", "f3.html <- /a/f3.txt", "f4.html <- /a/f4.txt"},
         {}},
        {"two articles with one page name: the earlier keeps it",
         {"m.txt", "a b.txt", "a-b.txt", "f3.txt", "f4.txt"},
         {"rest.txt"},
         {"index.html <- /a/m.txt index", "a-b.html <- /a/a b.txt",
          "a-b.html <- /a/a-b.txt refused", "f3.html <- /a/f3.txt", "f4.html <- /a/f4.txt",
          "rest.html <- /a/rest.txt"},
         {"2 write page /site/a-b.html: '/a/a-b.txt' and '/a/a b.txt' both make the page "
          "'a-b.html'; it shows '/a/a b.txt', the earlier one"}},
        {"an article named index never replaces the home page",
         {"m.txt", "f1.txt", "f2.txt", "f3.txt", "index.txt"},
         {},
         {"index.html <- /a/m.txt index", "f1.html <- /a/f1.txt", "f2.html <- /a/f2.txt",
          "f3.html <- /a/f3.txt", "index.html <- /a/index.txt refused"},
         {"4 write page /site/index.html: '/a/index.txt' would make the page 'index.html', the "
          "home page of '/a/m.txt', which is never replaced"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty plan, so pages and failures of one case cannot show up in
        // the next.
        SitePlan plan;
        PlanPages(RequestOf(c.slots, c.listed), "/site", &plan);
        EXPECT_EQ(PageLines(plan), c.pages);
        EXPECT_EQ(FailureLines(plan.page_failures), c.failures);
    }
}

// The boxes of each page: the index page and the featured pages each show the
// other four slots; every rest page shows the boxes of the last featured page.
TEST(SitePlan, BoxesOfEachPage) {
    SitePlan plan;
    PlanPages(RequestOf({"m", "1", "2", "3", "4"}, {"r"}), "/site", &plan);
    std::vector<std::string> boxes;
    for (const PlannedPage& page : plan.pages) {
        std::string line;
        // A page holds an index into plan.boxes, not its own list. Cutting three characters drops
        // the folder: "/a/1" becomes "1".
        for (const std::string& path : plan.boxes[page.boxes]) line += path.substr(3);
        boxes.push_back(line);
    }
    // The boxes start at the slot after the page's own and wrap round: page "2" is slot 2, so it
    // shows 3, 4, m, 1. The sixth entry is the rest page "r", which repeats "m123" from page "4".
    EXPECT_EQ(boxes, (std::vector<std::string>{"1234", "234m", "341m", "4m12", "m123", "m123"}));
    // The rest articles are kept in two forms, the listed name and the full path, and both must
    // stay in step.
    EXPECT_EQ(plan.lstNotFeatured, std::vector<std::string>{"r"});
    EXPECT_EQ(plan.lstNotFeatured2, std::vector<std::string>{"/a/r"});
}

FolderEntry File(const char* rel) { return {rel, EntryKind::kFile}; }
FolderEntry Folder(const char* rel, unsigned mode = 0755, bool other_fs = false) {
    return {rel, EntryKind::kFolder, mode, other_fs};
}
// An empty target stands for a link that leads nowhere, and then the error text is filled in as
// well. A target is given as a full path, which is what tells a link inside the folder from one
// that leads out.
FolderEntry Link(const char* rel, const char* target, bool to_file) {
    FolderEntry e{rel, EntryKind::kLink};
    e.target = target;
    e.target_is_file = to_file;
    if (e.target.empty()) e.target_error = "No such file or directory";
    return e;
}

// Modes are printed in decimal, so octal 0750 reads 488 and 0755 reads 493. They are shown for
// folders only.
std::vector<std::string> FileLines(const std::vector<PlannedFile>& files) {
    std::vector<std::string> lines;
    for (const PlannedFile& f : files) {
        lines.push_back(f.name.string() + " <- " + f.from.string() +
                        (f.kind == EntryKind::kFolder ? " folder " + std::to_string(f.mode) : "") +
                        (f.replaces_kept ? " replaces" : ""));
    }
    return lines;
}

std::vector<std::string> ProblemLines(const std::vector<WalkProblem>& problems) {
    std::vector<std::string> lines;
    for (const WalkProblem& p : problems) lines.push_back(p.path.string() + ": " + p.reason);
    return lines;
}

TEST(SitePlan, TheOldSiteKeepsAllButItsPages) {
    SitePlan plan;
    // Pages of the old site are the .html files at the top level, in either letter case, and links
    // there that lead to a file. What merely looks like one stays: a page in a subfolder, a folder
    // named folder.html and a dangling link. The mounted folder becomes a problem and is left out
    // of the kept list.
    PlanKeptFiles(
        {File("old.html"), File("OLD.HTML"), File("keep.txt"), Folder("sub", 0750),
         File("sub/deep.html"), Folder("folder.html"), Link("link.html", "/s/keep.txt", true),
         Link("dangling.html", "", false), Folder("media", 0755, true), File("sitemap.xml"),
         File("robots.txt"), File("sub/robots.txt")},
        "/s", &plan);
    EXPECT_EQ(FileLines(plan.kept),
              (std::vector<std::string>{
                  "keep.txt <- /s/keep.txt", "sub <- /s/sub folder 488",
                  "sub/deep.html <- /s/sub/deep.html", "folder.html <- /s/folder.html folder 493",
                  "dangling.html <- /s/dangling.html", "sitemap.xml <- /s/sitemap.xml",
                  "robots.txt <- /s/robots.txt", "sub/robots.txt <- /s/sub/robots.txt"}));
    EXPECT_EQ(
        ProblemLines(plan.keep_problems),
        std::vector<std::string>{
            "/s/media: another file system is mounted there; the build never crosses into it"});
}

TEST(SitePlan, TheTemplateGivesItsFilesButThePageTemplates) {
    SitePlan plan;
    // The two page templates are left out without a problem. Template folders are planned with
    // mode 0 although the listing says 0755, so their permissions are not carried over. A link to
    // a file inside the template folder is planned under its own path, while the other links and
    // the fifo each give a problem, in listing order.
    PlanTemplateFiles(
        {File("index.html"), File("article.html"), Folder("assets"), File("assets/style.css"),
         Link("assets/same.css", "/t/assets/style.css", true),
         Link("out.css", "/elsewhere/x.css", true), Link("dir", "/t/assets", false),
         Link("gone", "", false), FolderEntry{"fifo", EntryKind::kOther}},
        "/t", &plan);
    EXPECT_EQ(FileLines(plan.template_files),
              (std::vector<std::string>{"assets <- /t/assets folder 0",
                                        "assets/style.css <- /t/assets/style.css",
                                        "assets/same.css <- /t/assets/same.css"}));
    EXPECT_EQ(ProblemLines(plan.template_problems),
              (std::vector<std::string>{
                  "/t/out.css: skipped: a link that leads out of the template folder",
                  "/t/dir: skipped: a link to a folder",
                  "/t/gone: skipped: a link that leads nowhere (No such file or directory)",
                  "/t/fifo: skipped: not a regular file"}));
}

}  // namespace
}  // namespace quorvane::site
