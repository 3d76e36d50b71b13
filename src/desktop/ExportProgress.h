#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// How far a video export has come, told on standard output: on a terminal a
// bar redrawn in place, elsewhere one line at each tenth, from 0 % to 100 %.
// The whole replay is played (its end proves the video shows the recorded
// run), so everything it tells counts one thing, the passes played out of
// the replay's passes: the percentage is 100 * played / passes rounded down,
// and the bar's 30 cells fill as 30 * played / passes, rounded down too.
class ExportProgress {
public:
    /// Cells of the bar drawn on a terminal.
    static constexpr int kBarWidth = 30;

    /// `passes` to play in all, at `passesPerSecond` of the replay's own time.
    ExportProgress(std::uint64_t passes, double passesPerSecond, bool terminal, std::FILE* out = stdout);

    /// With `played` passes played so far; call it with 0 before the first
    /// pass, so that the first thing told is 0 %.
    void update(std::uint64_t played);
    /// Ends the bar's line, if one is drawn.
    void finish();

    /// The fraction played, 0 to 1, as the window's bar shows it.
    double fraction() const;
    /// The percentage played, rounded down: 100 only once every pass is.
    int percent() const;
    /// The line as it stands: " 42 %  13300/31647 passes  5.1x real time  1:02 left".
    std::string line() const;
    /// The bar as it stands: "[############..................]" at 13300/31647.
    std::string bar() const;

private:
    using Clock = std::chrono::steady_clock;

    double secondsSinceStart() const;

    std::uint64_t passes;
    double passesPerSecond;
    bool terminal;
    std::FILE* out;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn;
    std::uint64_t played = 0;
    int tenthsTold = -1;
    bool barShown = false;
};
