/*
 * Names the template folders of a variation and reads the two page templates from one of them,
 * which the video id alone picks.
 */
#include "site/templates.h"

#include "kit/file_kit.h"

namespace quorvane::site {

std::filesystem::path TemplateFolder(const std::filesystem::path& program_folder,
                                     const std::string& variation) {
    return program_folder / ("template" + variation);
}

std::filesystem::path PageTemplateFolder(const std::filesystem::path& program_folder,
                                         const std::string& variation,
                                         const std::string& video_id) {
    // Variation "3" gives "template3_novideo" for an empty id and "template3" for any other, even
    // a single space.
    return program_folder / ("template" + variation + (video_id.empty() ? "_novideo" : ""));
}

bool LoadTemplates(const std::filesystem::path& program_folder, const std::string& variation,
                   const std::string& video_id, TemplateSet* templates, std::string* error) {
    const std::filesystem::path folder = PageTemplateFolder(program_folder, variation, video_id);
    std::string reason;
    bool ok = true;
    error->clear();
    if (!kit::LoadTextFile(folder / "index.html", &templates->txtIndexTemplate, &reason)) {
        *error = "cannot read template '" + (folder / "index.html").string() + "': " + reason;
        ok = false;
    }
    // Tried even when the index failed, so one call fills whatever can be read; `error` keeps the
    // first failure and `ok` stays false.
    if (!kit::LoadTextFile(folder / "article.html", &templates->txtInnerPageTemplate, &reason)) {
        if (ok)
            *error = "cannot read template '" + (folder / "article.html").string() + "': " + reason;
        ok = false;
    }
    return ok;
}

}  // namespace quorvane::site
