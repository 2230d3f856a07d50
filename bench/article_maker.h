#pragma once
// Deterministic article text for benchmarks.

#include <string>

#include "kit/tool_kit.h"

namespace quorvane::bench {

// An article of about `words` words: a title line, then paragraphs, one per
// line, of plain sentences.
inline std::string MakeArticle(int words, std::uint64_t seed) {
    static const char* const kWords[] = {
        "the",    "a",      "big",     "small",  "garden", "soil",  "water",     "light",
        "plant",  "grow",   "early",   "season", "help",   "use",   "good",      "make",
        "time",   "people", "way",     "day",    "often",  "never", "important", "simple",
        "strong", "home",   "start",   "keep",   "find",   "new",   "old",       "work",
        "better", "great",  "place",   "need",   "give",   "long",  "every",     "friend",
        "mood",   "sleep",  "healthy", "food",   "walk",   "quiet", "morning",   "evening",
        "change", "habit"};
    kit::Random random(seed);
    std::string text = "A Title For Article " + std::to_string(seed) + "\r\n";
    int in_sentence = 0;
    int in_paragraph = 0;
    for (int i = 0; i < words; ++i) {
        std::string w = kWords[random.RandomNumber(50)];
        if (in_sentence == 0) w[0] = static_cast<char>(w[0] - 32);
        text += w;
        ++in_sentence;
        if (in_sentence > 8 + static_cast<int>(random.RandomNumber(10))) {
            text += random.RandomNumber(5) == 0 ? ", and. " : ". ";
            in_sentence = 0;
            if (++in_paragraph == 5) {
                text.back() = '\r';
                text += "\n";
                in_paragraph = 0;
            }
        } else {
            text += random.RandomNumber(12) == 0 ? ", " : " ";
        }
    }
    return text + ".\r\n";
}

// About `bytes` bytes of such articles, one after the other.
inline std::string MakeText(std::size_t bytes) {
    std::string text;
    std::uint64_t seed = 1;
    while (text.size() < bytes) text += MakeArticle(600, seed++);
    text.resize(bytes);
    return text;
}

}  // namespace quorvane::bench
