/*
 * Turns a count of passes played into progress text. update() stores the count, which bar() and
 * line() then read, and writes to the stream. Elapsed time runs from construction, so work done
 * before the first pass lowers the speed shown.
 */
#include "ExportProgress.h"

#include "PlayTime.h"

#include <algorithm>

// At least one pass is assumed, since fraction(), percent() and bar() divide by it.
ExportProgress::ExportProgress(std::uint64_t passes, double passesPerSecond, bool terminal, std::FILE* out)
    : passes(std::max<std::uint64_t>(passes, 1)), passesPerSecond(passesPerSecond), terminal(terminal), out(out) {}

double ExportProgress::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ExportProgress::fraction() const {
    return static_cast<double>(played) / static_cast<double>(passes);
}

// In whole numbers: a fraction in floating point can round 99.99 % up to 100.
int ExportProgress::percent() const { return static_cast<int>(played * 100 / passes); }

std::string ExportProgress::bar() const {
    const auto filled = static_cast<std::size_t>(played * kBarWidth / passes);
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
}

std::string ExportProgress::line() const {
    const double elapsed = secondsSinceStart();
    const double playedSeconds = static_cast<double>(played) / passesPerSecond;
    char text[160];
    int length = std::snprintf(text, sizeof text, "%3d %%  %llu/%llu passes", percent(),
                               static_cast<unsigned long long>(played),
                               static_cast<unsigned long long>(passes));
    // Speed and time left mean nothing in the first moments.
    if (elapsed > 0.2 && played > 0) {
        const double speed = playedSeconds / elapsed;
        // At 60 passes a second, 1200 played in 4 s is 5x; 3000 more are 50 s of replay, so 10 s
        // are left.
        const double left = static_cast<double>(passes - played) / passesPerSecond / speed;
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                      "  %.1fx real time  %s left", speed, PlayTime::clock(left).c_str());
    }
    return text;
}

void ExportProgress::update(std::uint64_t playedNow) {
    // The cap also keeps bar()'s unsigned kBarWidth - filled from wrapping round.
    played = std::min(playedNow, passes);
    if (terminal) {
        // Ten redraws a second are plenty to watch, and cheap; the first and
        // the last are always drawn.
        const Clock::time_point now = Clock::now();
        if (barShown && now - lastDrawn < std::chrono::milliseconds(100) && played < passes) return;
        lastDrawn = now;
        // The escape clears to the line's end, so a shorter text leaves no old characters behind.
        std::fprintf(out, "\r%s %s\033[K", bar().c_str(), line().c_str());
        std::fflush(out);
        barShown = true;
        return;
    }
    const int tenths = static_cast<int>(played * 10 / passes);
    // Starting from -1 lets 0 % be told; a jump from 18 % to 47 % tells one line, not three.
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
