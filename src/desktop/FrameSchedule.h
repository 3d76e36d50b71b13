#pragma once

#include <cstdint>

// What the frame loop asks of its pace each frame: how many passes to play,
// and what to do once the frame is shown. Today's clock is one schedule
// (ClockSchedule), the display's beat another (RefreshSchedule); tests give
// their own.
class FrameSchedule {
public:
    virtual ~FrameSchedule();
    /// At the frame's start: the passes to play, all but the last unpainted;
    /// 0 shows the kept picture again and runs nothing of the game.
    virtual int passesDue() = 0;
    /// After the frame is presented, its swap having returned at `time`
    /// (monotonic nanoseconds): waits for the next frame, if it waits.
    virtual void frameShown(std::int64_t time) = 0;
    /// Whether the window presents with vertical sync.
    virtual bool verticalSync() const = 0;
    /// Whether a frame may play no pass: the loop then keeps each painted picture.
    virtual bool keepsPicture() const { return false; }
    /// Whether the schedule found it cannot go on (vertical sync not
    /// honoured): the loop then paces by the clock.
    virtual bool givenUp() const { return false; }
    /// The passes' pace against the clock's 60 a second: below 1 on a display
    /// followed a little slower (59.94 Hz), which the music keeps to.
    virtual double passRate() const { return 1; }
    /// Whether the schedule is still finding out if it can go on.
    virtual bool settling() const { return false; }
};
