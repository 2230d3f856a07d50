#pragma once
// Pieces of a long job made on two threads and handed over in order: the
// calling thread and one helper each make the next piece not yet taken, a
// few pieces ahead at most, and the calling thread hands every piece on as
// its turn comes.
//
// Locking: the claim of a piece, a slot's being ready and the count of
// pieces handed on are shared, under one mutex. A slot belongs to the thread
// that claimed its piece until it is ready, then to the calling thread until
// it is handed on; its contents are never touched under the lock.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

namespace quorvane::rewrite {

// Pieces made at most this far ahead of the one being handed on: each slot
// holds a made piece, so this bounds the memory at about as many pieces.
inline constexpr std::size_t kPiecesAhead = 4;

// Whether pieces are worth a helper thread here: not on a machine of one core.
inline bool HelperThreadPays() { return std::thread::hardware_concurrency() >= 2; }

// Calls make(i, worker, slot) for each piece i in [0, count), each once, on
// the calling thread (worker 0) or, with `helper`, a helper thread (worker
// 1), with `slot` the room to make it in (what an earlier piece left there,
// to be reused); and take(i, slot) on the calling thread for i = 0, 1, ...
// in order. Without a helper, or for one piece, the pieces are made and
// taken one after the other. An exception from either function stops the
// work, and the first one is thrown again once the helper has stopped.
// `make` must touch nothing shared but what it only reads.
template <class Slot, class Make, class Take>
void MakeInOrder(std::size_t count, bool helper, Make&& make, Take&& take) {
    std::array<Slot, kPiecesAhead> slots{};
    if (count <= 1 || !helper) {
        for (std::size_t i = 0; i < count; ++i) {
            make(i, 0u, slots[0]);
            take(i, slots[0]);
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::array<bool, kPiecesAhead> ready{};
    std::size_t claimed = 0;  // pieces claimed by either thread
    std::size_t taken = 0;    // pieces handed on
    bool stop = false;
    std::exception_ptr failure;
    // A piece may be claimed when its slot's last piece has been handed on.
    auto may_claim = [&] { return claimed < count && claimed < taken + kPiecesAhead; };
    // Runs f with the lock let go; false, the failure recorded, when it throws.
    auto unlocked = [&](std::unique_lock<std::mutex>& lock, auto&& f) {
        lock.unlock();
        try {
            f();
        } catch (...) {
            lock.lock();
            if (!failure) failure = std::current_exception();
            changed.notify_all();
            return false;
        }
        lock.lock();
        return true;
    };

    std::thread helper_thread([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || failure || claimed >= count || may_claim(); });
            if (stop || failure || claimed >= count) return;
            const std::size_t i = claimed++;
            if (!unlocked(lock, [&] { make(i, 1u, slots[i % kPiecesAhead]); })) return;
            ready[i % kPiecesAhead] = true;
            changed.notify_all();
        }
    });
    // Whatever ends the calling thread's loop, the helper stops before the
    // slots it may be writing go out of scope.
    struct Join {
        std::thread& thread;
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        ~Join() {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            thread.join();
        }
    } join{helper_thread, mutex, changed, stop};

    std::unique_lock lock(mutex);
    while (taken < count && !failure) {
        const std::size_t turn = taken % kPiecesAhead;
        if (ready[turn]) {
            ready[turn] = false;
            if (!unlocked(lock, [&] { take(taken, slots[turn]); })) break;
            ++taken;
            changed.notify_all();
        } else if (may_claim()) {
            const std::size_t i = claimed++;
            if (!unlocked(lock, [&] { make(i, 0u, slots[i % kPiecesAhead]); })) break;
            ready[i % kPiecesAhead] = true;
        } else {
            changed.wait(lock, [&] { return ready[turn] || failure || may_claim(); });
        }
    }
    const std::exception_ptr error = failure;
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

}  // namespace quorvane::rewrite
