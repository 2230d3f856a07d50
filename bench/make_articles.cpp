// Writes N generated articles of 600 words into a folder, as plain text or
// as Hugo content, or a generated rule base of N lines into a file.
// Usage: make_articles DIR N [--hugo] | make_articles --rules FILE N

#include <filesystem>
#include <fstream>
#include <string>

#include "article_maker.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (std::string(argv[1]) == "--rules") {
        if (argc < 4) return 2;
        std::ofstream(argv[2], std::ios::binary) << quorvane::bench::MakeRules(std::stoi(argv[3]), 1);
        return 0;
    }
    const std::filesystem::path dir = argv[1];
    const int count = std::stoi(argv[2]);
    const bool hugo = argc > 3 && std::string(argv[3]) == "--hugo";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < count; ++i) {
        const std::string name = "article number " + std::to_string(i);
        const std::string text = quorvane::bench::MakeArticle(600, static_cast<std::uint64_t>(i));
        if (hugo) {
            std::ofstream(dir / ("article-number-" + std::to_string(i) + ".md"), std::ios::binary)
                << "---\ntitle: \"" << name << "\"\n---\n"
                << text;
        } else {
            std::ofstream(dir / (name + ".txt"), std::ios::binary) << text;
        }
    }
    return 0;
}
