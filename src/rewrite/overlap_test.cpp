#include "rewrite/overlap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/tool_kit.h"

namespace quorvane::rewrite {
namespace {

std::string Show(const std::vector<Match>& matches) {
    std::ostringstream out;
    for (const Match& m : matches)
        out << "{" << m.priority << ", " << m.start << ", " << m.end << "} ";
    return out.str();
}

std::vector<unsigned char> Any(const std::vector<Match>& matches) {
    ResolveScratch scratch;
    std::vector<unsigned char> taken;
    ResolveAny(matches, &scratch, &taken);
    return taken;
}

// The definition itself: a match is taken exactly when no match that overlaps
// it and comes earlier in the loop's order is taken.
bool KeepsTheDefinition(const std::vector<Match>& matches,
                        const std::vector<unsigned char>& taken) {
    for (std::size_t k = 0; k < matches.size(); ++k) {
        bool blocked = false;
        for (std::size_t j = 0; j < matches.size(); ++j) {
            const Match& a = matches[j];
            const Match& b = matches[k];
            const bool earlier =
                a.priority != b.priority ? a.priority < b.priority : a.start < b.start;
            if (j != k && taken[j] && earlier && a.start < b.end && b.start < a.end) blocked = true;
        }
        if ((taken[k] != 0) == blocked) return false;
    }
    return true;
}

TEST(OverlapResolvers, GeneralResolverOnTable) {
    struct Case {
        std::vector<Match> matches;
        std::vector<unsigned char> taken;
    };
    const Case cases[] = {
        {{{4, 0, 5}}, {1}},
        // " big big ": the same term twice on one blank; the left one first.
        {{{4, 0, 5}, {4, 4, 9}}, {1, 0}},
        // The right one earlier in the order.
        {{{8, 0, 5}, {4, 4, 9}}, {0, 1}},
        // Three on two blanks: the middle one first blocks both sides.
        {{{8, 0, 5}, {0, 4, 9}, {8, 8, 13}}, {0, 1, 0}},
        // The middle one last: both sides are taken.
        {{{0, 0, 5}, {8, 4, 9}, {1, 8, 13}}, {1, 0, 1}},
        // A term of two tokens over two of one token.
        {{{4, 0, 5}, {0, 0, 9}, {8, 4, 9}}, {0, 1, 0}},
        {{{0, 0, 5}, {4, 0, 9}, {8, 4, 9}}, {1, 0, 0}},
        // Two tokens on two blanks each side of a taken match of one.
        {{{8, 0, 5}, {0, 4, 9}, {4, 8, 13}, {8, 12, 17}}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Any(c.matches), c.taken) << Show(c.matches);
        EXPECT_TRUE(KeepsTheDefinition(c.matches, c.taken)) << Show(c.matches);
    }
}

// Chains: whole tokens one after the other, each sharing its blank with the
// next, with priorities from a small range so that ties occur.
std::vector<Match> MakeChain(kit::Random& random) {
    const std::size_t count = 1 + random.RandomNumber(12);
    std::vector<Match> chain;
    std::size_t blank = random.RandomNumber(3);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t next = blank + 2 + random.RandomNumber(6);
        chain.push_back({random.RandomNumber(6), blank, next + 1});
        blank = next;
    }
    return chain;
}

// Any component: matches in text order, each starting inside the ones before.
// As in a text, matches of one priority are one term with one boundary
// character: of one length, never at the same start.
std::vector<Match> MakeComponent(kit::Random& random, std::size_t most) {
    const std::size_t count = 1 + random.RandomNumber(static_cast<std::uint32_t>(most));
    std::vector<Match> matches;
    std::size_t start = 0;
    std::size_t end = 0;
    while (matches.size() < count) {
        if (!matches.empty()) start += random.RandomNumber(static_cast<std::uint32_t>(end - start));
        const std::uint64_t priority = random.RandomNumber(8);
        const std::size_t stop = start + 2 + (priority * 5) % 11;
        bool again = false;
        for (const Match& m : matches)
            again = again || (m.priority == priority && m.start == start);
        if (again) continue;
        matches.push_back({priority, start, stop});
        end = std::max(end, stop);
    }
    return matches;
}

TEST(OverlapResolvers, ChainAgreesWithTheGeneralResolver) {
    kit::Random random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::vector<Match> chain = MakeChain(random);
        std::vector<unsigned char> taken;
        ResolveChain(chain, &taken);
        ASSERT_EQ(taken, Any(chain)) << Show(chain);
    }
}

TEST(OverlapResolvers, SmallAgreesWithTheGeneralResolver) {
    kit::Random random(11);
    for (int i = 0; i < 20000; ++i) {
        const std::vector<Match> matches = MakeComponent(random, kSmallComponent);
        std::vector<unsigned char> taken;
        ResolveSmall(matches, &taken);
        const std::vector<unsigned char> any = Any(matches);
        ASSERT_EQ(taken, any) << Show(matches);
        ASSERT_TRUE(KeepsTheDefinition(matches, any)) << Show(matches);
    }
}

TEST(OverlapResolvers, GeneralResolverKeepsTheDefinitionOnLargeComponents) {
    kit::Random random(13);
    for (int i = 0; i < 3000; ++i) {
        const std::vector<Match> matches = MakeComponent(random, 40);
        ASSERT_TRUE(KeepsTheDefinition(matches, Any(matches))) << Show(matches);
    }
}

TEST(OverlapResolvers, ComponentsTakeWhatTheGeneralResolverTakes) {
    // Several components one after the other, each as the scan adds them.
    kit::Random random(17);
    for (int i = 0; i < 3000; ++i) {
        Components components;
        std::vector<Match> expected;
        std::size_t offset = 0;
        for (int c = 0; c < 4; ++c) {
            const bool chain = random.RandomNumber(2) == 0;
            std::vector<Match> matches = chain ? MakeChain(random) : MakeComponent(random, 12);
            std::size_t end = 0;
            for (Match& m : matches) {
                m.start += offset;
                m.end += offset;
                end = std::max(end, m.end);
                components.Add(m, chain);
            }
            const std::vector<unsigned char> taken = Any(matches);
            for (std::size_t k = 0; k < matches.size(); ++k) {
                if (taken[k]) expected.push_back(matches[k]);
            }
            offset = end + random.RandomNumber(3);
        }
        components.Close();
        const std::span<const Match> got = components.taken();
        ASSERT_EQ(Show({got.begin(), got.end()}), Show(expected));
    }
}

}  // namespace
}  // namespace quorvane::rewrite
