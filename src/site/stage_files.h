#pragma once
// The writer of a build: it stages every file of a plan (site/site_plan.h)
// into the staging folder, kept files, template files, pages, the background
// and generated files, and every write goes through BuildFiles, so that
// tests can make any of them fail. Each function appends what failed to the
// report's failures and returns false when the build cannot finish (the
// disk is full, an old file cannot be kept, the build was stopped).

#include <vector>

#include "kit/tool_kit.h"
#include "site/build.h"
#include "site/site_plan.h"
#include "site/staging.h"
#include "site/templates.h"

namespace quorvane::site {

// Makes the plan's kept entries in the empty staging folder: folders anew
// (their permissions are noted in `folder_modes` and put on by
// ApplyFolderModes once the staging folder is filled), files as hard links
// to the old ones, or copies where a link cannot be made. An entry that
// cannot be kept keeps the old site: the build cannot finish.
bool StageKeptFiles(const SitePlan& plan, const SitePaths& paths, BuildFiles& files,
                    std::vector<FolderMode>* folder_modes, BuildReport* report);

// Copies the template's folders and files; `replace` false keeps the kept
// files that template files would replace. Nothing is written where a
// folder of the staging folder is a link that leads out of it.
bool StageTemplateFiles(const SitePlan& plan, const SitePaths& paths, BuildFiles& files,
                        bool replace, BuildReport* report);

// What the pages are made of besides the plan.
struct PageSources {
    const BuildRequest& request;
    const TemplateSet& templates;
    kit::Random& random;
    BodyRewriter* rewriter;
    BuildObserver& observer;
};

// Prepares the plan's pages in writing order on this thread (every random
// choice is made here) and writes them on the page writer's threads. Pages
// written go to the report's pages, articles a page could not use to its
// warnings.
bool StagePages(const SitePlan& plan, const PageSources& sources, const SitePaths& paths,
                BuildFiles& files, BuildReport* report);

// Writes the background and the generated files.
bool StageMadeFiles(const SitePlan& plan, const SitePaths& paths, BuildFiles& files,
                    BuildReport* report);

}  // namespace quorvane::site
