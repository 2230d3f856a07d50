/*
 * Puts together the services that the windows share and derives further generators from the shared
 * one.
 */
#include "ui/window_services.h"

#include <QDesktopServices>
#include <QElapsedTimer>

namespace quorvane::ui {

kit::Random WindowServices::Draw() {
    // Two 32-bit draws make one 64-bit seed. Separate statements fix their order, so the same
    // starting seed gives the same generators.
    const std::uint64_t high = random.RandomNumber(0xFFFFFFFFu);
    const std::uint64_t low = random.RandomNumber(0xFFFFFFFFu);
    return kit::Random((high << 32) | low);
}

WindowServices RealWindowServices(std::optional<std::uint64_t> seed) {
    WindowServices services;
    if (!seed) {
        const QByteArray text = qgetenv("QUORVANE_SEED");
        if (!text.isEmpty()) seed = text.toULongLong();
    }
    services.random = seed ? kit::Random(*seed) : kit::Random::FromEntropy();
    // Time counts from the first call; copies of this function share the one timer.
    services.clock = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) timer->start();
        return static_cast<std::int64_t>(timer->elapsed());
    };
    services.open = [](const QUrl& target) { QDesktopServices::openUrl(target); };
    services.messages = &DialogMessages();
    return services;
}

}  // namespace quorvane::ui
