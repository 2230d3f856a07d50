#pragma once
// The services of the windows that tests replace: the random generator, the
// clock of the rule loading, the shell opener and the message boxes. The
// window program makes one (RealWindowServices) and every window it opens
// receives it; a window test makes a fresh one for each test. Used on the
// windows' thread only.

#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

#include "kit/tool_kit.h"
#include "ui/messages.h"

namespace quorvane::ui {

struct WindowServices {
    // The windows' one random generator.
    kit::Random random{0};
    // Milliseconds on a steady clock.
    std::function<std::int64_t()> clock;
    // Hands a folder, file or web address to the desktop's default handler;
    // returns at once, and failures are the desktop's to show.
    std::function<void(const QUrl&)> open;
    // The message boxes, questions and the save dialog; never null.
    Messages* messages = nullptr;

    // A generator of its own for work off the windows' thread (a build),
    // seeded from `random`.
    kit::Random Draw();
};

// The window program's services: the generator seeded with `seed`, else from
// the environment variable QUORVANE_SEED when it is set, otherwise randomly;
// a monotonic clock; the desktop's handler; real dialogs.
WindowServices RealWindowServices(std::optional<std::uint64_t> seed);

}  // namespace quorvane::ui
