#pragma once

#include <cstdint>

// Paces the frame loop at exactly 60 frames a second, or at a percentage of
// that for a slower game (at 50 %, 30 a second). Frame n ends at a deadline
// n/60 s after a start time (at full speed), so what one frame loses by
// oversleeping is paid back on the next and no error adds up over a session. A
// loop that falls more than a few frames behind (a stall, a suspended machine)
// counts afresh from where it is instead of rushing through the frames it
// missed. Times are in nanoseconds.
class FramePacer {
public:
    /// The time source and the means of waiting for it; tests give a fake one.
    class Clock {
    public:
        virtual ~Clock();
        /// Nanoseconds since a fixed point; never goes back.
        virtual std::int64_t now() = 0;
        /// Returns at `time` or a little after it.
        virtual void sleepUntil(std::int64_t time) = 0;
        /// The machine's monotonic clock.
        static Clock& system();
    };

    static constexpr std::int64_t framesPerSecond = 60;
    static constexpr std::int64_t nanosecondsPerSecond = 1000000000;
    /// How far behind its deadline a frame may end before the count starts afresh.
    static constexpr std::int64_t framesBehindBeforeRestart = 4;

    /// Starts counting frames from the clock's present time, at `speedPercent`
    /// of 60 frames a second (1 to 100; the game offers GameSpeed's speeds).
    explicit FramePacer(Clock& clock = Clock::system(), int speedPercent = 100);

    /// Called once a frame, after it is presented: waits for its deadline.
    void waitForNextFrame();
    /// Counts afresh from now, as after a stall.
    void restart();

    /// The deadline frame `frame` of the present count ends at.
    std::int64_t deadline(std::int64_t frame) const;
    /// Frames waited for since the count last started.
    std::int64_t framesCounted() const { return frames; }
    /// Times the count has started afresh because the loop fell behind.
    int restarts() const { return restartCount; }
    /// The pace, in percent of 60 frames a second.
    int speedPercent() const { return speed; }

private:
    /// Nanoseconds `frames` frames take at this pace, rounded down.
    std::int64_t duration(std::int64_t frames) const;

    Clock& clock;
    int speed;
    std::int64_t start = 0;
    std::int64_t frames = 0;
    int restartCount = 0;
};
