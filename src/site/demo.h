#pragma once
// The demo data: a ready-made example site about overcoming depression, from
// the articles and images shipped beside the program.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "site/build.h"
#include "site/settings.h"

namespace quorvane::site {

inline constexpr std::array<const char*, 5> kDemoArticleNames = {
    "dangers of depression.txt", "can kids get depressed.txt", "depression explained.txt",
    "depression fighting foods.txt", "signs and symptoms.txt"};
inline constexpr const char* kDemoBackground = "Image288.jpg";
inline constexpr const char* kDemoDoneTitle = "Done";
inline constexpr const char* kDemoDoneText = "Done! You can now create your site.";

// True exactly when `name` is one of the five demo article names, with case.
bool IsDemoArticle(std::string_view name);

// Sets the eight demo texts, in their order, over `settings`.
void SetDemoTexts(SiteSettings* settings);

// What loading the demo data selects.
struct DemoSelection {
    std::filesystem::path article_folder;
    std::vector<std::string> article_files;  // the folder's ".txt" files, in list order
    std::string folder_error;                // why the folder could not be listed
    // Slots filled from 0 upwards in list order; `filled` says how many.
    std::array<Slot, kSlotCount> slots;
    int filled = 0;
    // The other articles, appended to the rest lists: names and full paths.
    std::vector<std::string> lstNotFeatured;
    std::vector<std::string> lstNotFeatured2;
    // The background: "Image288.jpg" when listed, else the last image listed;
    // index into `images`, or -1 when there is no image.
    std::vector<std::string> images;
    int background = -1;
};

// Selects the demo articles of <program folder>/apparticles and the demo
// background of <program folder>/appimages. Reads folder listings only.
DemoSelection SelectDemoData(const std::filesystem::path& program_folder);

}  // namespace quorvane::site
