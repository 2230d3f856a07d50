/*
 * Checks how settings are set by key, above all the three flags, through ApplySetting,
 * ApplySettingAssignment and LoadSettingsFile. The flags of a record are packed into an array, so
 * that one comparison shows both that the named flag changed and that the other two did not. The
 * tables run each case from a chosen start state and compare the return value, the exact error
 * text and the flags afterwards.
 */
#include "site/settings.h"

#include <gtest/gtest.h>

#include <array>

#include "support/temp_dir.h"

namespace quorvane::site {
namespace {

// The settings that are true or false, in the order rewrite_articles,
// keep_capitals, keep_original.
using Flags = std::array<bool, 3>;

Flags FlagsOf(const SiteSettings& s) {
    return {s.rewrite_articles, s.keep_capitals, s.keep_original};
}

// The reverse of FlagsOf: the indexes must follow the same order, or a case would start from other
// flags than its row says.
SiteSettings WithFlags(const Flags& flags) {
    SiteSettings s;
    s.rewrite_articles = flags[0];
    s.keep_capitals = flags[1];
    s.keep_original = flags[2];
    return s;
}

constexpr Flags kNone{false, false, false};
constexpr Flags kAll{true, true, true};

// The end of the refusal of an unknown key: every key, in the settings file's order.
const std::string kTheKeys =
    "; the settings are: site_name, site_headline, site_description, footer_text, "
    "featured_articles_text, read_more_text, more_articles_text, ad_title, ad_description, "
    "button_text, button_url, video_id, variation, background, optin_code, site_url, "
    "rewrite_articles, keep_capitals, keep_original";

TEST(Settings, FlagsAreOffByDefault) { EXPECT_EQ(FlagsOf(SiteSettings{}), kNone); }

// Every key the refusal names is one a settings file and --set take.
TEST(Settings, EveryListedKeyIsASetting) {
    const std::vector<std::string> keys = SettingKeys();
    ASSERT_EQ(keys.size(), 19u);
    std::string listed;
    for (const std::string& key : keys) {
        // Joins the keys as the refusal does, so the comparison after the loop fails when a key is
        // added, removed or moved without kTheKeys following.
        listed += (listed.empty() ? "; the settings are: " : ", ") + key;
        SiteSettings settings;
        std::string error;
        // A flag refuses "x" and a text takes it, so each key gets a value that fits its kind.
        const bool flag =
            key == "rewrite_articles" || key == "keep_capitals" || key == "keep_original";
        EXPECT_TRUE(ApplySetting(&settings, key, flag ? "true" : "x", &error)) << key << error;
    }
    EXPECT_EQ(listed, kTheKeys);
}

// --set KEY=VALUE: "true" and "false" only; a refused value changes nothing.
TEST(Settings, FlagAssignmentTable) {
    // An empty `error` means that the assignment must succeed. Rows that clear a flag start from
    // kAll, since from kNone a "false" that did nothing would pass unseen. The last row has no "="
    // and is refused before its key is looked up, hence the different message.
    const struct {
        const char* assignment;
        Flags start;
        Flags want;
        std::string error;
    } cases[] = {
        {"rewrite_articles=true", kNone, {true, false, false}, ""},
        {"keep_capitals=true", kNone, {false, true, false}, ""},
        {"keep_original=true", kNone, {false, false, true}, ""},
        {"rewrite_articles=false", kAll, {false, true, true}, ""},
        {"keep_capitals=false", kAll, {true, false, true}, ""},
        {"keep_original=false", kAll, {true, true, false}, ""},
        {"keep_capitals=yes", kNone, kNone,
         "setting 'keep_capitals' must be true or false, not 'yes'"},
        {"keep_capitals=TRUE", kNone, kNone,
         "setting 'keep_capitals' must be true or false, not 'TRUE'"},
        {"keep_original=1", kAll, kAll, "setting 'keep_original' must be true or false, not '1'"},
        {"keep_original=", kNone, kNone, "setting 'keep_original' must be true or false, not ''"},
        {"keep_original= true", kNone, kNone,
         "setting 'keep_original' must be true or false, not ' true'"},
        {"rewrite_articles=yes", kNone, kNone,
         "setting 'rewrite_articles' must be true or false, not 'yes'"},
        {"keep_capital=true", kNone, kNone, "unknown setting 'keep_capital'" + kTheKeys},
        {"Keep_Original=true", kNone, kNone, "unknown setting 'Keep_Original'" + kTheKeys},
        {"keep_original", kNone, kNone, "--set needs KEY=VALUE, not 'keep_original'"},
    };
    for (const auto& c : cases) {
        SiteSettings settings = WithFlags(c.start);
        std::string error;
        // The return value must agree with the error text: true exactly when the row expects no
        // error.
        EXPECT_EQ(ApplySettingAssignment(&settings, c.assignment, &error), c.error.empty())
            << c.assignment;
        EXPECT_EQ(error, c.error) << c.assignment;
        EXPECT_EQ(FlagsOf(settings), c.want) << c.assignment;
    }
}

// The settings file: TOML booleans only; a file with an error changes nothing.
TEST(Settings, FlagsInTheSettingsFileTable) {
    quorvane::testing::TempDir dir;
    // The rows with a good key before a bad one test that loading is all or nothing: keep_capitals
    // is already true in the working copy when keep_original or keep_originals is refused, yet the
    // caller's flag must still be off. The site_name row checks that flags the file does not name
    // keep their start value, here true.
    const struct {
        const char* text;
        Flags start;
        Flags want;
        std::string error;  // after "settings file '<path>': "
    } cases[] = {
        {"keep_capitals = true\n", kNone, {false, true, false}, ""},
        {"keep_original = true\n", kNone, {false, false, true}, ""},
        {"keep_capitals = true\nkeep_original = true\nrewrite_articles = true\n", kNone, kAll, ""},
        {"keep_capitals = false\n", kAll, {true, false, true}, ""},
        {"keep_original = false\n", kAll, {true, true, false}, ""},
        {"site_name = \"x\"\n", kAll, kAll, ""},
        {"keep_capitals = \"true\"\n", kNone, kNone,
         "setting 'keep_capitals' must be true or false"},
        {"keep_original = 1\n", kNone, kNone, "setting 'keep_original' must be true or false"},
        {"keep_original = [true]\n", kAll, kAll, "setting 'keep_original' must be true or false"},
        {"keep_capitals = true\nkeep_original = \"no\"\n", kNone, kNone,
         "setting 'keep_original' must be true or false"},
        {"rewrite_articles = 0\n", kNone, kNone,
         "setting 'rewrite_articles' must be true or false"},
        {"keep_capitals = true\nkeep_originals = true\n", kNone, kNone,
         "unknown setting 'keep_originals'" + kTheKeys},
    };
    for (const auto& c : cases) {
        // The refusal quotes the path it was given, so the expected text below is built from this
        // path and the table holds only what follows it.
        const std::filesystem::path file = dir.Write("site.toml", c.text);
        SiteSettings settings = WithFlags(c.start);
        std::string error;
        EXPECT_EQ(LoadSettingsFile(file, &settings, &error), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error.empty() ? "" : "settings file '" + file.string() + "': " + c.error)
            << c.text;
        EXPECT_EQ(FlagsOf(settings), c.want) << c.text;
    }
}

}  // namespace
}  // namespace quorvane::site
