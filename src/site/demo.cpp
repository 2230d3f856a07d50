/*
 * Lists the article and image folders beside the program and decides which articles fill the
 * demo's slots and which image is its background; the demo's texts are written separately, into a
 * settings object. SelectDemoData takes names in the sorted order ListFiles gives, so the slots
 * follow that order and not the order of kDemoArticleNames.
 */
#include "site/demo.h"

#include "site/folder_listing.h"

namespace quorvane::site {

bool IsDemoArticle(std::string_view name) {
    for (const char* demo : kDemoArticleNames) {
        // An exact comparison: "depression explained.TXT" passes ListFiles, which ignores case,
        // but is no demo article here.
        if (name == demo) return true;
    }
    return false;
}

void SetDemoTexts(SiteSettings* settings) {
    settings->txtSiteHeadline = "Depression Fighters - Get Rid of Depression";
    settings->txtSiteDescription = "Learn How to Get Rid of Depression without Pills!";
    settings->txtSiteName = "Depression Fighters";
    settings->video_id = "fWFuQR_Wt4M";
    settings->txtAdTitle = "Best Program to Get Rid of Depression";
    settings->txtAdDescription = "Solid program with tons of positive reviews.";
    settings->txtButtonText = "Click Here to Access";
    settings->txtFooter = "Depression Fighters - All Rights Reserved";
}

DemoSelection SelectDemoData(const std::filesystem::path& program_folder) {
    DemoSelection demo;
    demo.article_folder = program_folder / "apparticles";
    ListFiles(demo.article_folder, ".txt", &demo.article_files, &demo.folder_error);
    for (const std::string& name : demo.article_files) {
        const std::string path = (demo.article_folder / name).string();
        // The bound keeps the write inside `slots`. Whatever takes no slot goes to both rest
        // lists, so one index names the same article in each.
        if (IsDemoArticle(name) && demo.filled < static_cast<int>(kSlotCount)) {
            demo.slots[demo.filled++] = {path, name};
        } else {
            demo.lstNotFeatured.push_back(name);
            demo.lstNotFeatured2.push_back(path);
        }
    }
    std::string error;
    ListFiles(program_folder / "appimages", ".jpg", &demo.images, &error);
    for (std::size_t i = 0; i < demo.images.size(); ++i) {
        // Overwritten on every pass: among three images without the wanted one it ends at 2, and
        // with no image it stays -1.
        demo.background = static_cast<int>(i);
        if (demo.images[i] == kDemoBackground) break;
    }
    return demo;
}

}  // namespace quorvane::site
