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

FramePacer::FramePacer(Clock& clock, int speedPercent)
    : clock(clock), speed(speedPercent), start(clock.now()) {}

// A frame lasts 100 / (60 * speed) seconds. The whole periods of 60 * speed
// frames (100 s each) are counted apart from the rest, so the product stays
// small and the result is the exact quotient, rounded down: at full speed
// frames * 10^9 / 60, as ever.
std::int64_t FramePacer::duration(std::int64_t frames) const {
    const std::int64_t framesPerHundredSeconds = framesPerSecond * speed;
    const std::int64_t hundredSeconds = 100 * nanosecondsPerSecond;
    return frames / framesPerHundredSeconds * hundredSeconds +
           frames % framesPerHundredSeconds * hundredSeconds / framesPerHundredSeconds;
}

// Deadlines are computed from the start, never by adding a rounded period to
// the previous one, so they stay exact however long the session runs.
std::int64_t FramePacer::deadline(std::int64_t frame) const { return start + duration(frame); }

void FramePacer::waitForNextFrame() {
    ++frames;
    const std::int64_t due = deadline(frames);
    const std::int64_t now = clock.now();
    if (now - due > duration(framesBehindBeforeRestart)) {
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
