// The floor of a site build: reads every article once and writes as many
// files of the same size as the built pages (the template's bytes followed by
// the article's). Usage: floor_writer TEMPLATE ARTICLE_DIR OUTPUT_DIR

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: floor_writer TEMPLATE ARTICLE_DIR OUTPUT_DIR\n";
        return 2;
    }
    namespace fs = std::filesystem;
    std::ifstream tin(argv[1], std::ios::binary);
    std::ostringstream tbuf;
    tbuf << tin.rdbuf();
    const std::string page_start = tbuf.str();
    fs::create_directories(argv[3]);
    for (const auto& entry : fs::directory_iterator(argv[2])) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        std::ofstream out(fs::path(argv[3]) / (entry.path().stem().string() + ".html"), std::ios::binary);
        out << page_start << body.str();
    }
    return 0;
}
