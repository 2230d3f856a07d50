/*
 * Lets a test call the program's command line as a plain function and compare its JSON report as
 * one string. Command passes the arguments and streams to cli::RunCommandLine and returns what
 * came out. WithoutSeconds then turns the varying build time into the token SECONDS, which the
 * report made by DoneReport already carries.
 */
#include "command_test_fixture.h"

#include <regex>
#include <sstream>

#include "cli/commands.h"

namespace quorvane::testing {

Outcome Command(std::vector<std::string> args, const std::string& input, std::streambuf* in_buffer,
                std::streambuf* out_buffer) {
    // Inserted before the pointers are collected: growing or editing args later could leave the
    // entries of argv dangling.
    args.insert(args.begin(), "quorvane");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::istringstream text_in(input);
    std::istream in(in_buffer != nullptr ? in_buffer : text_in.rdbuf());
    std::ostringstream out, err;
    // The qualified call is needed because std::ostringstream has an rdbuf() of its own that takes
    // no buffer and hides the one that does. out.str() still reads the stream's own string buffer,
    // so Outcome::out stays empty when out_buffer is given.
    if (out_buffer != nullptr) out.std::ostream::rdbuf(out_buffer);
    const int status =
        cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
    return {status, out.str(), err.str()};
}

std::string WithoutSeconds(const std::string& json) {
    static const std::regex seconds(R"re("seconds":[0-9]+\.[0-9]+)re");
    static const std::regex took(R"re(( pages? in )[0-9]+\.[0-9]+ s)re");
    return std::regex_replace(std::regex_replace(json, seconds, "\"seconds\":SECONDS"), took,
                              "$1SECONDS s");
}

std::string DoneReport(const fs::path& site,
                       const std::vector<std::pair<std::string, std::string>>& pages) {
    std::string json = "{\"status\":\"done\",\"title\":\"Done\",\"message\":\"built " +
                       std::to_string(pages.size()) + " pages in SECONDS s\",\"site\":\"" +
                       site.string() + "\",\"pages\":[";
    for (const auto& [file, article] : pages) {
        if (json.back() != '[') json += ",";
        json += "{\"file\":\"" + file + "\",\"article\":\"" + article + "\"}";
    }
    return json +
           "],\"failures\":[],\"warnings\":[],\"pages_written\":" + std::to_string(pages.size()) +
           ",\"pages_failed\":0,\"seconds\":SECONDS}\n";
}

}  // namespace quorvane::testing
