#include "rewrite/pieces_in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane::rewrite {
namespace {

struct Slot {
    std::string text;
};

// Each piece is its number as text; what the calling thread is handed, in
// order, and how many times each piece was made.
struct Outcome {
    std::vector<std::string> taken;
    std::vector<int> made;
};

Outcome MakeAndTake(std::size_t count) {
    Outcome run;
    run.made.assign(count, 0);
    std::vector<std::atomic<int>> made(count);
    MakeInOrder<Slot>(
        count,
        [&](std::size_t i, unsigned, Slot& slot) {
            made[i].fetch_add(1);
            slot.text = std::to_string(i);
        },
        [&](std::size_t, Slot& slot) { run.taken.push_back(slot.text); });
    for (std::size_t i = 0; i < count; ++i) run.made[i] = made[i].load();
    return run;
}

TEST(MakeInOrder, EveryPieceIsMadeOnceAndTakenInOrder) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                                    kPiecesAhead, kPiecesAhead + 1, std::size_t{500}}) {
        const Outcome run = MakeAndTake(count);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < count; ++i) expected.push_back(std::to_string(i));
        EXPECT_EQ(run.taken, expected) << count << " pieces";
        EXPECT_EQ(run.made, std::vector<int>(count, 1)) << count << " pieces";
    }
}

// A failure anywhere stops the work and comes back to the caller, whichever
// thread met it: make on either thread, or take.
TEST(MakeInOrder, AFailureComesBackToTheCaller) {
    struct Case {
        const char* where;
        std::size_t piece;
    } cases[] = {{"make", 0}, {"make", 7}, {"make", 99}, {"take", 0}, {"take", 42}};
    for (const Case& c : cases) {
        std::size_t taken = 0;
        auto run = [&] {
            MakeInOrder<Slot>(
                100,
                [&](std::size_t i, unsigned, Slot& slot) {
                    if (std::string(c.where) == "make" && i == c.piece)
                        throw std::runtime_error("piece " + std::to_string(i));
                    slot.text = std::to_string(i);
                },
                [&](std::size_t i, Slot&) {
                    if (std::string(c.where) == "take" && i == c.piece)
                        throw std::runtime_error("piece " + std::to_string(i));
                    ++taken;
                });
        };
        try {
            run();
            ADD_FAILURE() << c.where << " " << c.piece << ": no failure came back";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "piece " + std::to_string(c.piece))
                << c.where << " " << c.piece;
        }
        // No piece after the failing one is handed on.
        EXPECT_LE(taken, c.piece) << c.where << " " << c.piece;
    }
}

}  // namespace
}  // namespace quorvane::rewrite
