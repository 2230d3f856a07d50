/*
 * Sets members of a SiteSettings by their settings-file keys, from a KEY=VALUE text or from a TOML
 * file. Two tables, texts and flags, pair each key with a pointer to its member, and both routes
 * look the key up there. An assignment is plain text and goes straight into the caller's record,
 * while a file is judged by its TOML types and fills a copy that replaces the record only after
 * the last key is accepted. A refusal returns false with the reason in `error`, which success
 * leaves untouched.
 */
#include "site/settings.h"

#include <toml++/toml.h>

#include <array>
#include <optional>
#include <sstream>

#include "kit/file_kit.h"
#include "kit/unicode.h"

namespace quorvane::site {
namespace {

struct TextKey {
    const char* key;
    std::string SiteSettings::*field;
};

// A row here is what makes a text key known to ApplySetting, LoadSettingsFile and SettingKeys
// alike. The order of the rows is the order in which the refusal of an unknown key lists them.
constexpr TextKey kTextKeys[] = {
    {"site_name", &SiteSettings::txtSiteName},
    {"site_headline", &SiteSettings::txtSiteHeadline},
    {"site_description", &SiteSettings::txtSiteDescription},
    {"footer_text", &SiteSettings::txtFooter},
    {"featured_articles_text", &SiteSettings::txtRelatedArticles},
    {"read_more_text", &SiteSettings::txtReadMore},
    {"more_articles_text", &SiteSettings::txtMoreArticles},
    {"ad_title", &SiteSettings::txtAdTitle},
    {"ad_description", &SiteSettings::txtAdDescription},
    {"button_text", &SiteSettings::txtButtonText},
    {"button_url", &SiteSettings::txtButtonUrl},
    {"video_id", &SiteSettings::video_id},
    {"variation", &SiteSettings::variation},
    {"background", &SiteSettings::background},
    {"optin_code", &SiteSettings::optinCode},
    {"site_url", &SiteSettings::site_url},
};

// The settings that are true or false.
struct FlagKey {
    const char* key;
    bool SiteSettings::*field;
};

constexpr FlagKey kFlagKeys[] = {
    {"rewrite_articles", &SiteSettings::rewrite_articles},
    {"keep_capitals", &SiteSettings::keep_capitals},
    {"keep_original", &SiteSettings::keep_original},
};

// Compares whole keys, case included. The result points into the table itself, or is nullptr when
// no row matches.
template <typename Key, std::size_t N>
const Key* FindKey(const Key (&keys)[N], std::string_view key) {
    for (const Key& k : keys) {
        if (key == k.key) return &k;
    }
    return nullptr;
}

// The refusal of the unknown key `key`, naming every key there is.
std::string UnknownKey(std::string_view key) {
    std::string text = "unknown setting '" + std::string(key) + "'; the settings are:";
    const char* separator = " ";
    for (const std::string& k : SettingKeys()) {
        text += separator + k;
        separator = ", ";
    }
    return text;
}

// "line L, column C" (from 1, in characters) of the first byte that is not
// valid UTF-8, or nullopt when the text is valid.
std::optional<std::string> FirstInvalidUtf8(std::string_view text) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t at = 0; at < text.size();) {
        const kit::CodePoint cp = kit::DecodeUtf8At(text, at);
        if (cp.value >= kit::kRawByteBase) {
            return "line " + std::to_string(line) + ", column " + std::to_string(column);
        }
        at += cp.length;
        // CR LF is one line end: the CR changes neither number and the LF starts the new line. A
        // CR without an LF behind it, also at the end of the text, starts one by itself.
        if (cp.value == U'\n' || (cp.value == U'\r' && (at >= text.size() || text[at] != '\n'))) {
            ++line;
            column = 1;
        } else if (cp.value != U'\r') {
            ++column;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> SettingKeys() {
    std::vector<std::string> keys;
    for (const TextKey& k : kTextKeys) keys.emplace_back(k.key);
    for (const FlagKey& k : kFlagKeys) keys.emplace_back(k.key);
    return keys;
}

bool ApplySetting(SiteSettings* settings, std::string_view key, std::string_view value,
                  std::string* error) {
    if (const TextKey* k = FindKey(kTextKeys, key)) {
        settings->*(k->field) = std::string(value);
        return true;
    }
    if (const FlagKey* k = FindKey(kFlagKeys, key)) {
        // The value must match to the letter, so "TRUE", "1" and an empty value are refused and
        // the flag keeps what it had.
        if (value == "true" || value == "false") {
            settings->*(k->field) = value == "true";
            return true;
        }
        *error = "setting '" + std::string(k->key) + "' must be true or false, not '" +
                 std::string(value) + "'";
        return false;
    }
    *error = UnknownKey(key);
    return false;
}

bool ApplySettingAssignment(SiteSettings* settings, std::string_view assignment,
                            std::string* error) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        *error = "--set needs KEY=VALUE, not '" + std::string(assignment) + "'";
        return false;
    }
    return ApplySetting(settings, assignment.substr(0, eq), assignment.substr(eq + 1), error);
}

bool LoadSettingsFile(const std::filesystem::path& path, SiteSettings* settings,
                      std::string* error) {
    std::string text;
    std::string reason;
    if (!kit::ReadFileBytes(path, &text, &reason)) {
        *error = "cannot read settings file '" + path.string() + "': " + reason;
        return false;
    }
    // A byte order mark goes before the check, so columns count from the character after it.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (const std::optional<std::string> where = FirstInvalidUtf8(text)) {
        *error = "settings file '" + path.string() + "' is not valid UTF-8 (" + *where +
                 "): a settings file is TOML, which is always UTF-8";
        return false;
    }
    toml::table table;
    try {
        table = toml::parse(text, path.string());
    } catch (const toml::parse_error& e) {
        std::ostringstream where;
        where << e.source().begin;
        *error = "settings file '" + path.string() + "' is not valid TOML (" + where.str() +
                 "): " + std::string(e.description());
        return false;
    }
    // Starting from the caller's values keeps those of keys the file leaves out. An error at a
    // later key drops this copy, and with it what earlier keys had changed.
    SiteSettings result = *settings;
    for (const auto& [name, node] : table) {
        const std::string key(name.str());
        const std::string prefix = "settings file '" + path.string() + "': ";
        if (const TextKey* k = FindKey(kTextKeys, key)) {
            const auto* value = node.as_string();
            if (value == nullptr) {
                *error = prefix + "setting '" + key + "' must be a text in quotes";
                return false;
            }
            result.*(k->field) = value->get();
        } else if (const FlagKey* f = FindKey(kFlagKeys, key)) {
            const auto* value = node.as_boolean();
            if (value == nullptr) {
                *error = prefix + "setting '" + key + "' must be true or false";
                return false;
            }
            result.*(f->field) = value->get();
        } else {
            *error = prefix + UnknownKey(key);
            return false;
        }
    }
    *settings = std::move(result);
    return true;
}

}  // namespace quorvane::site
