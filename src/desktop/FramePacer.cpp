#include "FramePacer.h"

#include <chrono>
#include <thread>

namespace {

class SteadyClock : public FramePacer::Clock {
public:
    std::int64_t now() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleepUntil(std::int64_t time) override {
        std::this_thread::sleep_until(
            std::chrono::steady_clock::time_point(std::chrono::nanoseconds(time)));
    }
};

}  // namespace

FramePacer::Clock::~Clock() = default;

FramePacer::Clock& FramePacer::Clock::system() {
    static SteadyClock steady;
    return steady;
}

FramePacer::FramePacer(Clock& clock) : clock(clock), start(clock.now()) {}

// Deadlines are computed from the start, never by adding a rounded period to
// the previous one, so they stay exact however long the session runs.
std::int64_t FramePacer::deadline(std::int64_t frame) const {
    return start + frame * nanosecondsPerSecond / framesPerSecond;
}

void FramePacer::waitForNextFrame() {
    ++frames;
    const std::int64_t due = deadline(frames);
    const std::int64_t now = clock.now();
    if (now - due > framesBehindBeforeRestart * nanosecondsPerSecond / framesPerSecond) {
        ++restartCount;
        restart();
        return;
    }
    if (now < due) clock.sleepUntil(due);
}

void FramePacer::restart() {
    start = clock.now();
    frames = 0;
}
