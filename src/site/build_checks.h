#pragma once
// The checks a build makes before it changes anything: every input it reads
// must be what it claims to be, and nothing under the output folder may lead
// the build's writes, or its removal of the old site, outside it.

#include <filesystem>
#include <optional>
#include <string>

#include "site/build.h"

namespace quorvane::site {

// A build refused before it changed anything, with the title and message of
// its box.
BuildReport Refused(std::string title, std::string message);

// The name of slot `slot` (0 to 4) in messages: "the main article",
// "featured article 1", ...
std::string SlotName(int slot);

// The refusal of the selected articles `slots`, or nullopt when each can be
// read. Refused, in this order: an empty slot ("Missing Info", as the window
// says it); a slot whose article exists but is not a regular file (a folder,
// a pipe, a device), which could not be read or would block the build; a
// slot whose article is missing or may not be read, named with its slot.
// Opens each article for a moment, never blocking; reads none.
std::optional<BuildReport> CheckSlots(const std::array<Slot, kSlotCount>& slots);

// The refusal of `request`, or nullopt when the build may start. Refused, in
// this order: what CheckSlots refuses; a variation that is no folder name; a
// site address that CheckSiteUrl refuses; a site folder that
// CheckOutputLinks (or, for a site folder of its own, CheckSiteFolder)
// refuses. Reads no article.
std::optional<BuildReport> CheckBuildRequest(const BuildRequest& request);

// Why the build of `variation` must not write into <program_folder>/output:
// "" when it may. Refused: "output" itself being a symbolic link, or the site
// folder "output/template<variation>" or anything inside it being a symbolic
// link that leads outside <program_folder>/output (or cannot be resolved),
// or a folder there on another file system than "output" (a mount point,
// which copying and removing the old site would cross). The message names
// the link and where it leads, or the folder.
std::string CheckOutputLinks(const std::filesystem::path& program_folder,
                             const std::string& variation);

// The same for the site folder `site`, with `base` (resolved) the folder
// outside which no link may lead: "" when the build may write there.
std::string CheckSiteLinks(const std::filesystem::path& site, const std::filesystem::path& base);

// Why a build must not go into the site folder `site` of its own: "" when it
// may. Refused: a path that is not absolute or names no folder; a parent that
// is missing or no folder; `site` being a symbolic link or no folder; a
// folder that is not empty and holds no site the build made (the lock file
// the build leaves beside every site it makes is missing); and what
// CheckSiteLinks refuses, with the parent as the base.
std::string CheckSiteFolder(const std::filesystem::path& site);

}  // namespace quorvane::site
