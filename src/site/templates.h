#pragma once
// The template set of a variation: where it lives and its two page templates.

#include <filesystem>
#include <string>

namespace quorvane::site {

struct TemplateSet {
    std::string txtIndexTemplate;
    std::string txtInnerPageTemplate;
};

// "template" + variation, in the program folder: its whole content becomes
// the site folder.
std::filesystem::path TemplateFolder(const std::filesystem::path& program_folder,
                                     const std::string& variation);

// The folder whose two page templates a build uses: the one above, with
// "_novideo" when the video id is exactly "".
std::filesystem::path PageTemplateFolder(const std::filesystem::path& program_folder,
                                         const std::string& variation, const std::string& video_id);

// LoadTemplates: loads index.html and article.html of the variation and video
// setting. A template that cannot be read leaves its buffer empty; the
// function then returns false and says which file and why.
bool LoadTemplates(const std::filesystem::path& program_folder, const std::string& variation,
                   const std::string& video_id, TemplateSet* templates, std::string* error);

}  // namespace quorvane::site
