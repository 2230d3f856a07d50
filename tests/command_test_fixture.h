#pragma once
// What the tests of the commands share: a command line run in-process with
// swappable streams, its report compared whole without its time, and a
// program folder holding a copy of the shipped data.

#include <gtest/gtest.h>

#include <filesystem>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace quorvane::testing {

namespace fs = std::filesystem;

// What a command line did: its exit status and its two output streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs `quorvane ARGS` in this process with `input` on standard input (or the
// buffer `in_buffer`), standard output going to `out_buffer` when given.
Outcome Command(std::vector<std::string> args, const std::string& input = "",
                std::streambuf* in_buffer = nullptr, std::streambuf* out_buffer = nullptr);

// A JSON report or a message with the time the build took (the value of
// "seconds", the "in 0.08 s" of "built 12 pages in 0.08 s") replaced by the
// token SECONDS, so that the rest can be compared whole.
std::string WithoutSeconds(const std::string& json);

// The whole JSON report of a build that is done, without its "seconds": the
// site folder, then each page written (file, article) in writing order.
std::string DoneReport(const fs::path& site,
                       const std::vector<std::pair<std::string, std::string>>& pages);

// The end of the JSON report of a build refused before it changed anything.
inline const std::string kNothingWritten =
    "\"pages_written\":0,\"pages_failed\":0,\"seconds\":0.000000}\n";

// The end of the refusal of an unknown setting.
inline const std::string kTheSettings =
    "; the settings are: site_name, site_headline, site_description, footer_text, "
    "featured_articles_text, read_more_text, more_articles_text, ad_title, ad_description, "
    "button_text, button_url, video_id, variation, background, optin_code, site_url, "
    "rewrite_articles, keep_capitals, keep_original";

// A program folder holding a copy of the shipped data.
class HomeTest : public ::testing::Test {
protected:
    HomeTest() : home_(dir_ / "home") {
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "data", home_, fs::copy_options::recursive);
    }
    fs::path Site(const char* variation = "1") const {
        return home_ / "output" / (std::string("template") + variation);
    }
    TempDir dir_;
    fs::path home_;
};

}  // namespace quorvane::testing
