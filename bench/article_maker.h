#pragma once
// Deterministic article text for benchmarks.

#include <string>

#include "kit/tool_kit.h"

namespace quorvane::bench {

inline const char* const kArticleWords[] = {
    "the",    "a",      "big",     "small",  "garden", "soil",  "water",     "light",
    "plant",  "grow",   "early",   "season", "help",   "use",   "good",      "make",
    "time",   "people", "way",     "day",    "often",  "never", "important", "simple",
    "strong", "home",   "start",   "keep",   "find",   "new",   "old",       "work",
    "better", "great",  "place",   "need",   "give",   "long",  "every",     "friend",
    "mood",   "sleep",  "healthy", "food",   "walk",   "quiet", "morning",   "evening",
    "change", "habit"};

// An article of about `words` words: a title line, then paragraphs, one per
// line, of plain sentences.
inline std::string MakeArticle(int words, std::uint64_t seed) {
    const auto& kWords = kArticleWords;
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

// A rule base of `count` lines like a large hand-made one: two to four
// terms, one in three a phrase of two or three words, the words made up, and
// one line in twenty holding a word (or a phrase) of the articles above, so
// that a text of them finds matches of every kind.
inline std::string MakeRules(int count, std::uint64_t seed) {
    kit::Random random(seed);
    auto made_up = [&random] {
        std::string w;
        const int letters = 4 + static_cast<int>(random.RandomNumber(7));
        for (int k = 0; k < letters; ++k) w += static_cast<char>('a' + random.RandomNumber(26));
        return w;
    };
    auto article_word = [&random] { return std::string(kArticleWords[random.RandomNumber(50)]); };
    std::string rules;
    for (int i = 0; i < count; ++i) {
        const bool from_articles = random.RandomNumber(20) == 0;
        const int terms = 2 + static_cast<int>(random.RandomNumber(3));
        rules += "{";
        for (int t = 0; t < terms; ++t) {
            if (t > 0) rules += "|";
            const int words = random.RandomNumber(3) == 0 ? 2 + static_cast<int>(random.RandomNumber(2)) : 1;
            for (int k = 0; k < words; ++k) {
                if (k > 0) rules += " ";
                rules += from_articles && t == 0 ? article_word() : made_up();
            }
        }
        rules += "}\n";
    }
    return rules;
}

}  // namespace quorvane::bench
