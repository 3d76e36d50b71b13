#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// How far a video export has come, told on standard output: on a terminal a
// bar redrawn in place (percentage, frames done, speed in times real time,
// time left), elsewhere one line at every tenth. The whole replay is played
// (its end proves the video shows the recorded run), so the percentage and
// the time left count passes played; frames count the video's own.
class ExportProgress {
public:
    /// `passes` to play in all, `frames` of them in the video, at `passesPerSecond`.
    ExportProgress(std::uint64_t passes, std::uint64_t frames, double passesPerSecond,
                   bool terminal, std::FILE* out = stdout);

    /// After each pass: `played` passes so far, `framesDone` of them in the video.
    void update(std::uint64_t played, std::uint64_t framesDone);
    /// Ends the bar's line, if one is drawn.
    void finish();

    /// The fraction played, 0 to 1.
    double fraction() const;
    /// The line as it stands: "42 %  13300/31647 frames  5.1x real time  1:02 left".
    std::string line() const;

    /// Seconds as "m:ss" (or "h:mm:ss" from an hour), rounded down.
    static std::string clock(double seconds);

private:
    using Clock = std::chrono::steady_clock;

    double secondsSinceStart() const;

    std::uint64_t passes, frames;
    double passesPerSecond;
    bool terminal;
    std::FILE* out;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn;
    std::uint64_t played = 0, framesDone = 0;
    int tenthsTold = 0;
    bool barShown = false;
};
