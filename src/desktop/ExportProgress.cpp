/*
 * Reports the progress of an export to a stream, as a bar redrawn in place on a terminal or as
 * separate lines elsewhere. update stores the counts from which fraction and line work out the
 * text, and finish closes the bar's line at the end.
 */
#include "ExportProgress.h"

#include <algorithm>

ExportProgress::ExportProgress(std::uint64_t passes, std::uint64_t frames, double passesPerSecond,
                               bool terminal, std::FILE* out)
    : passes(std::max<std::uint64_t>(passes, 1)),
      frames(frames),
      passesPerSecond(passesPerSecond),
      terminal(terminal),
      out(out) {}

double ExportProgress::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The constructor raises passes to at least 1, so this never divides by zero. The cap at 1 keeps
// the bar within its width.
double ExportProgress::fraction() const {
    return std::min(1.0, static_cast<double>(played) / static_cast<double>(passes));
}

// 65 gives "1:05" and 3725 gives "1:02:05"; negative input gives "0:00".
std::string ExportProgress::clock(double seconds) {
    const long whole = seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string ExportProgress::line() const {
    const double elapsed = secondsSinceStart();
    const double playedSeconds = static_cast<double>(played) / passesPerSecond;
    char text[160];
    int length = std::snprintf(text, sizeof text, "%3d %%  %llu/%llu frames",
                               static_cast<int>(fraction() * 100),
                               static_cast<unsigned long long>(framesDone),
                               static_cast<unsigned long long>(frames));
    // Speed and time left mean nothing in the first moments.
    if (elapsed > 0.2 && played > 0) {
        const double speed = playedSeconds / elapsed;
        // At 60 passes a second, 600 of 1800 played in 2 seconds is 10 / 2 = 5x, leaving 1200 / 60
        // / 5 = 4 seconds. The inner min keeps the unsigned subtraction from wrapping.
        const double left = static_cast<double>(passes - std::min(played, passes)) / passesPerSecond / speed;
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                      "  %.1fx real time  %s left", speed, clock(left).c_str());
    }
    return text;
}

void ExportProgress::update(std::uint64_t playedNow, std::uint64_t framesNow) {
    played = playedNow;
    framesDone = framesNow;
    if (terminal) {
        // Ten redraws a second are plenty to watch, and cheap.
        const Clock::time_point now = Clock::now();
        // The first and the completed bar skip the time limit, so the display does not stop short
        // of the end.
        if (barShown && now - lastDrawn < std::chrono::milliseconds(100) && played < passes) return;
        lastDrawn = now;
        const int width = 30;
        const int filled = static_cast<int>(fraction() * width);
        // Returns to the line's start and clears what a longer earlier text left behind.
        std::fprintf(out, "\r[%s%s] %s\033[K", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), line().c_str());
        std::fflush(out);
        barShown = true;
        return;
    }
    const int tenths = static_cast<int>(fraction() * 10);
    // One line at most for each tenth reached; a jump from 10 % to 45 % prints once.
    if (tenths > tenthsTold) {
        tenthsTold = tenths;
        std::fprintf(out, "Exporting: %s\n", line().c_str());
        std::fflush(out);
    }
}

void ExportProgress::finish() {
    if (barShown) std::fputc('\n', out);
    // A second call then adds no further newline.
    barShown = false;
    std::fflush(out);
}
