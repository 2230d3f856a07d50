#include "rewrite/pieces_in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::rewrite {
namespace {

struct Slot {
    std::string text;
};

// Waits, without timing anything, until `flag` is set by the other thread.
void WaitFor(const std::atomic<bool>& flag) {
    while (!flag.load()) std::this_thread::yield();
}

// Each piece is its number as text. With a helper, the calling thread holds
// its first piece until the helper has made one, so that both threads make
// pieces whatever the scheduling.
struct Outcome {
    std::vector<std::string> taken;
    std::vector<int> made;
    bool caller_made_on_worker_0 = true;
    bool helper_made_on_worker_1 = true;
    int helper_pieces = 0;
};

Outcome MakeAndTake(std::size_t count, bool helper) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> made(count);
    std::atomic<bool> helper_made{false};
    std::atomic<bool> caller_waited{false};
    std::atomic<bool> wrong_thread_0{false};
    std::atomic<bool> wrong_thread_1{false};
    std::atomic<int> helper_pieces{0};
    Outcome outcome;
    MakeInOrder<Slot>(
        count, helper,
        [&](std::size_t i, unsigned worker, Slot& slot) {
            made[i].fetch_add(1);
            if (worker == 0) {
                if (std::this_thread::get_id() != caller) wrong_thread_0 = true;
                if (helper && count > 1 && !caller_waited.exchange(true)) WaitFor(helper_made);
            } else {
                if (std::this_thread::get_id() == caller) wrong_thread_1 = true;
                helper_pieces.fetch_add(1);
                helper_made = true;
            }
            slot.text = std::to_string(i);
        },
        [&](std::size_t, Slot& slot) { outcome.taken.push_back(slot.text); });
    for (std::size_t i = 0; i < count; ++i) outcome.made.push_back(made[i].load());
    outcome.caller_made_on_worker_0 = !wrong_thread_0;
    outcome.helper_made_on_worker_1 = !wrong_thread_1;
    outcome.helper_pieces = helper_pieces;
    return outcome;
}

TEST(MakeInOrder, EveryPieceIsMadeOnceAndTakenInOrder) {
    for (const bool helper : {false, true}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                                        kPiecesAhead, kPiecesAhead + 1, std::size_t{500}}) {
            const std::string name =
                std::to_string(count) + " pieces" + (helper ? " with a helper" : " alone");
            const Outcome outcome = MakeAndTake(count, helper);
            std::vector<std::string> expected;
            for (std::size_t i = 0; i < count; ++i) expected.push_back(std::to_string(i));
            EXPECT_EQ(outcome.taken, expected) << name;
            EXPECT_EQ(outcome.made, std::vector<int>(count, 1)) << name;
            EXPECT_TRUE(outcome.caller_made_on_worker_0) << name;
            EXPECT_TRUE(outcome.helper_made_on_worker_1) << name;
            // One piece, or no helper, starts no thread; else the helper made some.
            EXPECT_EQ(outcome.helper_pieces > 0, helper && count > 1) << name;
        }
    }
}

// A failure comes back to the caller whichever thread met it: each case makes
// sure of the thread by holding the other one until the failure is thrown.
TEST(MakeInOrder, AFailureComesBackToTheCaller) {
    enum Where { kMakeOnCaller, kMakeOnHelper, kTake };
    struct Case {
        Where where;
        bool helper;
        std::size_t piece;  // for kTake, the piece whose taking fails
        const char* message;
    } cases[] = {
        {kMakeOnCaller, false, 0, "worker 0"},
        {kMakeOnCaller, true, 0, "worker 0"},
        {kMakeOnHelper, true, 0, "worker 1"},
        {kTake, false, 42, "taking 42"},
        {kTake, true, 0, "taking 0"},
        {kTake, true, 42, "taking 42"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.message) + (c.helper ? " with a helper" : " alone");
        std::atomic<bool> failed{false};
        std::size_t taken = 0;
        auto run = [&] {
            MakeInOrder<Slot>(
                100, c.helper,
                [&](std::size_t i, unsigned worker, Slot& slot) {
                    const bool fails = (c.where == kMakeOnCaller && worker == 0) ||
                                       (c.where == kMakeOnHelper && worker == 1);
                    if (fails) {
                        failed = true;
                        throw std::runtime_error("worker " + std::to_string(worker));
                    }
                    if (c.where == kMakeOnCaller || c.where == kMakeOnHelper) WaitFor(failed);
                    slot.text = std::to_string(i);
                },
                [&](std::size_t i, Slot&) {
                    if (c.where == kTake && i == c.piece)
                        throw std::runtime_error("taking " + std::to_string(i));
                    ++taken;
                });
        };
        try {
            run();
            ADD_FAILURE() << name << ": no failure came back";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << name;
        }
        // No piece after a failing take is handed on; a failing make stops
        // the work before its piece's turn.
        if (c.where == kTake) {
            EXPECT_EQ(taken, c.piece) << name;
        } else {
            EXPECT_LE(taken, kPiecesAhead) << name;
        }
    }
}

}  // namespace
}  // namespace quorvane::rewrite
