// Plays the frame loop's pacing against a simulated display and counts what a
// player would see, minute by minute: the present scheduler's own code with
// vertical sync, or (--today) the frame pacer presenting each pass at once.
// Needs no display. Also scores the present log the game writes under
// QUILLMARSH_PRESENT_LOG (one "PASS NANOSECONDS" line a frame shown).
//
//   quillmarsh_pacing_sim [--refresh HZ] [--phase FRACTION] [--ppm N]
//                         [--jitter MS] [--return-late MS] [--work MS]
//                         [--stall MS --stall-every S] [--seconds S]
//                         [--seed K] [--today]
//   quillmarsh_pacing_sim --score FILE --refresh HZ
//
// The display's blanks come every 1/HZ s of its own time; the game starts
// FRACTION of a period after one; the game's clock runs N parts
// in a million fast (negative: slow). A frame begins up to --jitter ms after
// the swap returns (the pacer's sleep overshoots as much), does --work ms of
// work, and its swap returns up to --return-late ms after its blank. A stall
// of --stall ms comes every --stall-every s.
//
// Figures: passes run; passes never shown (run, but replaced before a blank
// came); irregular holds (a pass shown for a number of refreshes other than
// the two whole numbers around refresh / rate; 1 when the display is
// followed); tears (a present outside the blanking interval, taken as 4 % of
// the period, with vertical sync off and no compositor); and the game's
// rate, passes a second by its own clock. The minutes are counted from the
// blank the first pass showed on, and that pass is where they start from.

#include "FramePacer.h"
#include "PresentScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kBlankingPart = 0.04;
constexpr double kNs = 1e9;

struct Options {
    double refreshHz = 144;
    double phase = 0;
    double ppm = 0;
    double jitterMs = 2;
    double returnLateMs = 0;
    double workMs = 1;
    double stallMs = 0;
    double stallEverySeconds = 0;
    double seconds = 60;
    std::uint64_t seed = 1;
    bool today = false;
    std::string score;
};

void usage() {
    std::cerr << "usage: quillmarsh_pacing_sim [--refresh HZ] [--phase FRACTION] [--ppm N] [--jitter MS]\n"
                 "                             [--return-late MS] [--work MS] [--stall MS --stall-every S]\n"
                 "                             [--seconds S] [--seed K] [--today]\n"
                 "       quillmarsh_pacing_sim --score FILE --refresh HZ\n";
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--today") {
            options.today = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        const bool isNumber = end != value.c_str() && *end == '\0';
        if (arg == "--score") options.score = value;
        else if (!isNumber) return false;
        else if (arg == "--refresh") options.refreshHz = number;
        else if (arg == "--phase") options.phase = number;
        else if (arg == "--ppm") options.ppm = number;
        else if (arg == "--jitter") options.jitterMs = number;
        else if (arg == "--return-late") options.returnLateMs = number;
        else if (arg == "--work") options.workMs = number;
        else if (arg == "--stall") options.stallMs = number;
        else if (arg == "--stall-every") options.stallEverySeconds = number;
        else if (arg == "--seconds") options.seconds = number;
        else if (arg == "--seed") options.seed = static_cast<std::uint64_t>(number);
        else return false;
    }
    return options.refreshHz > 0 && options.seconds > 0;
}

// The same delays for the same seed on every machine.
class Delays {
public:
    explicit Delays(std::uint64_t seed) : state(seed * 2654435761ULL + 1) {}
    /// Uniform from 0 to `most` ns.
    std::int64_t upTo(double most) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        if (most <= 0) return 0;
        return static_cast<std::int64_t>(static_cast<double>(state >> 11) / 9007199254740992.0 * most);
    }

private:
    std::uint64_t state;
};

// The display and the game's view of its time: blank k at k periods of
// display time, read by the clock `ppm` fast from an origin.
class Display {
public:
    explicit Display(const Options& options)
        : period(kNs / options.refreshHz), phase(options.phase), clockRate(1 + options.ppm * 1e-6) {}
    /// When the game starts: `phase` of a period after blank 0.
    std::int64_t gameStart() const { return clockAt(phase * period); }
    /// The clock's reading at blank `k`.
    std::int64_t clockAtBlank(std::int64_t k) const { return clockAt(static_cast<double>(k) * period); }
    /// The first blank at or after clock time `time`.
    std::int64_t blankAtOrAfter(std::int64_t time) const {
        return static_cast<std::int64_t>(std::ceil(displayTime(time) / period - 1e-9));
    }
    /// Whether a present at clock time `time` falls outside the blanking interval.
    bool tears(std::int64_t time) const {
        const double intoRefresh = displayTime(time) / period;
        return intoRefresh - std::floor(intoRefresh) > kBlankingPart;
    }
    /// The display's rate by the game's clock.
    double measuredHz() const { return kNs / period / clockRate; }
    /// Clock seconds of `blanks` refreshes.
    double clockSeconds(std::int64_t blanks) const { return static_cast<double>(blanks) * period * clockRate / kNs; }

private:
    static constexpr double origin = 1e12;
    std::int64_t clockAt(double display) const { return static_cast<std::int64_t>(std::llround(origin + display * clockRate)); }
    double displayTime(std::int64_t time) const { return (static_cast<double>(time) - origin) / clockRate; }

    double period;
    double phase;
    double clockRate;
};

// What the simulated player saw: the pass on screen at every blank, and the
// blank before which each pass ran.
struct Showing {
    std::vector<std::int64_t> onScreen;  // -1: nothing yet
    std::vector<std::int64_t> ranBefore;
    std::vector<std::int64_t> tearsBefore;  // tears of the presents before each blank
    double refreshesPerPass = 1;
    double refreshHz = 60;  // by the game's clock
    double clockSecondsPerBlank = 0;
};

void show(Showing& showing, std::int64_t blank, std::int64_t picture) {
    if (static_cast<std::int64_t>(showing.onScreen.size()) <= blank)
        showing.onScreen.resize(static_cast<std::size_t>(blank + 1), picture);
    showing.onScreen[static_cast<std::size_t>(blank)] = picture;
}

// Keeps the picture up until `blank`, where the next one takes its place.
void keepUntil(Showing& showing, std::int64_t blank) {
    const std::int64_t kept = showing.onScreen.empty() ? -1 : showing.onScreen.back();
    while (static_cast<std::int64_t>(showing.onScreen.size()) < blank) showing.onScreen.push_back(kept);
}

bool stallDue(const Options& options, const Display& display, std::int64_t blank, std::int64_t& nextStall) {
    if (options.stallMs <= 0 || options.stallEverySeconds <= 0) return false;
    if (display.clockSeconds(blank) < static_cast<double>(nextStall) * options.stallEverySeconds) return false;
    ++nextStall;
    return true;
}

Showing simulateScheduler(const Options& options) {
    const Display display(options);
    Delays delays(options.seed);
    Showing showing;
    showing.refreshHz = display.measuredHz();
    // One blank more than the seconds hold: the first pass shows on blank 1.
    const std::int64_t blanks = static_cast<std::int64_t>(std::llround(options.seconds * options.refreshHz)) + 1;
    std::int64_t nextStall = 1;
    std::int64_t now = display.gameStart();
    PresentScheduler scheduler(options.refreshHz, 100, now);
    std::int64_t passes = 0;
    std::int64_t picture = -1;
    std::int64_t blank = 0;
    while (blank < blanks) {
        if (stallDue(options, display, blank, nextStall)) now += static_cast<std::int64_t>(options.stallMs * 1e6);
        const int due = scheduler.passesDue(now);
        const std::int64_t presented = now + static_cast<std::int64_t>(options.workMs * 1e6);
        const std::int64_t shownOn = std::max(blank + 1, display.blankAtOrAfter(presented));
        for (int i = 0; i < due; ++i) showing.ranBefore.push_back(shownOn);
        passes += due;
        if (due > 0) picture = passes - 1;
        keepUntil(showing, shownOn);
        show(showing, shownOn, picture);
        blank = shownOn;
        const std::int64_t returned = display.clockAtBlank(blank) + delays.upTo(options.returnLateMs * 1e6);
        scheduler.swapReturned(returned);
        now = returned + delays.upTo(options.jitterMs * 1e6);
    }
    showing.refreshesPerPass = scheduler.followsDisplay() ? 1 : display.measuredHz() / PresentScheduler::gameRate(100);
    showing.clockSecondsPerBlank = display.clockSeconds(1);
    return showing;
}

// Today's clock: the pacer's sleep lands up to the jitter late.
class SimulatedClock : public FramePacer::Clock {
public:
    SimulatedClock(std::int64_t start, Delays& delays, double jitter) : time(start), delays(delays), jitter(jitter) {}
    std::int64_t now() override { return time; }
    void sleepUntil(std::int64_t until) override { time = std::max(time, until + delays.upTo(jitter)); }
    std::int64_t time;

private:
    Delays& delays;
    double jitter;
};

Showing simulateToday(const Options& options) {
    const Display display(options);
    Delays delays(options.seed);
    Showing showing;
    showing.refreshHz = display.measuredHz();
    // One blank more than the seconds hold: the first pass shows on blank 1.
    const std::int64_t blanks = static_cast<std::int64_t>(std::llround(options.seconds * options.refreshHz)) + 1;
    const std::int64_t end = display.clockAtBlank(blanks);
    SimulatedClock clock(display.gameStart(), delays, options.jitterMs * 1e6);
    FramePacer pacer(clock, 100);
    std::int64_t nextStall = 1;
    std::int64_t pass = 0;
    while (clock.time < end) {
        const std::int64_t blank = display.blankAtOrAfter(clock.time);
        if (stallDue(options, display, blank, nextStall)) clock.time += static_cast<std::int64_t>(options.stallMs * 1e6);
        clock.time += static_cast<std::int64_t>(options.workMs * 1e6);
        // Presented at once: a compositor puts it up at the next blank; without
        // one it tears unless it happens to fall in the blanking interval.
        const std::int64_t shownOn = display.blankAtOrAfter(clock.time);
        if (shownOn > blanks) break;
        keepUntil(showing, shownOn);
        show(showing, shownOn, pass);
        showing.ranBefore.push_back(shownOn);
        if (static_cast<std::int64_t>(showing.tearsBefore.size()) <= shownOn)
            showing.tearsBefore.resize(static_cast<std::size_t>(shownOn + 1), 0);
        if (display.tears(clock.time)) ++showing.tearsBefore[static_cast<std::size_t>(shownOn)];
        ++pass;
        pacer.waitForNextFrame();
    }
    keepUntil(showing, blanks + 1);
    showing.refreshesPerPass = display.measuredHz() / PresentScheduler::gameRate(100);
    showing.clockSecondsPerBlank = display.clockSeconds(1);
    return showing;
}

// Reads a present log: each line the pass shown and when its swap returned.
// The blanks are counted from the gaps between returns.
bool readLog(const std::string& path, double refreshHz, Showing& showing) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "quillmarsh_pacing_sim: cannot read " << path << "\n";
        return false;
    }
    const double period = kNs / refreshHz;
    std::string line;
    int lineNumber = 0;
    std::int64_t blank = 0, lastTime = 0, firstTime = 0, lastPass = -1;
    bool first = true;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        long long pass = 0, time = 0;
        std::string rest;
        if (!(fields >> pass >> time) || (fields >> rest) || pass < 0) {
            std::cerr << "quillmarsh_pacing_sim: " << path << ":" << lineNumber << ": not \"PASS NANOSECONDS\"\n";
            return false;
        }
        if (first) {
            firstTime = time;
            first = false;
        } else {
            blank += std::max<std::int64_t>(1, std::llround(static_cast<double>(time - lastTime) / period));
        }
        for (std::int64_t p = lastPass + 1; p <= pass; ++p) showing.ranBefore.push_back(blank);
        lastPass = std::max<std::int64_t>(lastPass, pass);
        lastTime = time;
        keepUntil(showing, blank);
        show(showing, blank, pass);
    }
    if (first) {
        std::cerr << "quillmarsh_pacing_sim: " << path << ": no frames\n";
        return false;
    }
    showing.refreshHz = refreshHz;
    showing.refreshesPerPass = PresentScheduler::followable(refreshHz, 100) ? 1 : refreshHz / PresentScheduler::gameRate(100);
    showing.clockSecondsPerBlank = blank > 0 ? static_cast<double>(lastTime - firstTime) / kNs / static_cast<double>(blank) : period / kNs;
    return true;
}

struct Figures {
    std::int64_t passesRun = 0;
    std::int64_t neverShown = 0;
    std::int64_t irregularHolds = 0;
    std::int64_t tears = 0;
    std::int64_t outOfOrder = 0;
    double seconds = 0;
};

void printRow(const std::string& label, const Figures& f) {
    std::printf("%-8s %11lld %12lld %16lld %7lld  %.3f\n", label.c_str(), static_cast<long long>(f.passesRun),
                static_cast<long long>(f.neverShown), static_cast<long long>(f.irregularHolds),
                static_cast<long long>(f.tears), f.seconds > 0 ? static_cast<double>(f.passesRun) / f.seconds : 0.0);
}

// Counts the figures minute by minute of blanks and prints them.
void report(const Showing& showing) {
    // The minutes count the blanks after the one the first pass showed on.
    const std::int64_t blanksPerMinute = std::max<std::int64_t>(1, std::llround(60 / showing.clockSecondsPerBlank));
    std::int64_t origin = 0;
    while (origin + 1 < static_cast<std::int64_t>(showing.onScreen.size()) && showing.onScreen[static_cast<std::size_t>(origin)] < 0)
        ++origin;
    const std::int64_t blanks = static_cast<std::int64_t>(showing.onScreen.size()) - 1 - origin;
    const std::size_t minutes = static_cast<std::size_t>(std::max<std::int64_t>(1, (blanks + blanksPerMinute - 1) / blanksPerMinute));
    std::vector<Figures> perMinute(minutes);
    auto minuteOf = [&](std::int64_t blank) {
        return std::min(minutes - 1, static_cast<std::size_t>(std::max<std::int64_t>(0, blank - origin - 1) / blanksPerMinute));
    };
    const double r = showing.refreshesPerPass;
    const double whole = std::round(r);
    const bool nearlyWhole = std::abs(r - whole) < 1e-3;
    const std::int64_t shortest = static_cast<std::int64_t>(nearlyWhole ? whole : std::floor(r));
    const std::int64_t longest = static_cast<std::int64_t>(nearlyWhole ? whole : std::ceil(r));

    std::vector<bool> shown(showing.ranBefore.size(), false);
    for (std::int64_t p : showing.onScreen)
        if (p >= 0 && p < static_cast<std::int64_t>(shown.size())) shown[static_cast<std::size_t>(p)] = true;
    // The first pass is the picture the run starts from, on blank `origin`.
    for (std::size_t p = 1; p < showing.ranBefore.size(); ++p) {
        Figures& f = perMinute[minuteOf(showing.ranBefore[p])];
        ++f.passesRun;
        if (!shown[p] && showing.ranBefore[p] < static_cast<std::int64_t>(showing.onScreen.size()) - 1) ++f.neverShown;
    }
    for (std::size_t k = static_cast<std::size_t>(origin) + 1; k < showing.tearsBefore.size(); ++k)
        perMinute[minuteOf(static_cast<std::int64_t>(k))].tears += showing.tearsBefore[k];

    // Holds of every pass shown but the first few (the estimate settling)
    // and the last (cut short by the end); and where a pass first shows
    // straying more than a refresh from the ideal line, which starts again
    // from there (a stall counts once).
    constexpr int settle = 8;
    int seen = 0;
    std::size_t k = 0;
    std::int64_t previous = -1, linePass = -1, lineBlank = 0;
    while (k < showing.onScreen.size()) {
        const std::int64_t pass = showing.onScreen[k];
        std::size_t until = k;
        while (until < showing.onScreen.size() && showing.onScreen[until] == pass) ++until;
        const std::int64_t blank = static_cast<std::int64_t>(k);
        if (pass >= 0) {
            if (pass < previous) ++perMinute[minuteOf(blank)].outOfOrder;
            previous = pass;
            const std::int64_t hold = static_cast<std::int64_t>(until - k);
            if (++seen > settle && until < showing.onScreen.size()) {
                const double ideal = static_cast<double>(lineBlank) + static_cast<double>(pass - linePass) * r;
                const bool strays = linePass >= 0 && std::abs(static_cast<double>(blank) - ideal) > 1 + 1e-9;
                if (hold < shortest || hold > longest || strays) ++perMinute[minuteOf(blank)].irregularHolds;
                if (linePass < 0 || strays) {
                    linePass = pass;
                    lineBlank = blank;
                }
            }
        }
        k = until;
    }

    Figures total;
    std::printf("minute   passes run  never shown  irregular holds   tears  rate\n");
    for (std::size_t m = 0; m < minutes; ++m) {
        const std::int64_t first = static_cast<std::int64_t>(m) * blanksPerMinute;
        const std::int64_t last = std::min<std::int64_t>(first + blanksPerMinute, blanks);
        perMinute[m].seconds = static_cast<double>(last - first) * showing.clockSecondsPerBlank;
        printRow(std::to_string(m + 1), perMinute[m]);
        total.passesRun += perMinute[m].passesRun;
        total.neverShown += perMinute[m].neverShown;
        total.irregularHolds += perMinute[m].irregularHolds;
        total.tears += perMinute[m].tears;
        total.outOfOrder += perMinute[m].outOfOrder;
        total.seconds += perMinute[m].seconds;
    }
    printRow("total", total);
    if (total.outOfOrder > 0) std::printf("passes shown out of order: %lld\n", static_cast<long long>(total.outOfOrder));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    Showing showing;
    if (!options.score.empty()) {
        if (!readLog(options.score, options.refreshHz, showing)) return 1;
        std::printf("present log %s at %g Hz\n", options.score.c_str(), options.refreshHz);
    } else {
        showing = options.today ? simulateToday(options) : simulateScheduler(options);
        std::printf("%s, %g Hz, phase %g, clock %+g ppm, wake-up jitter %g ms, work %g ms, %g s\n",
                    options.today ? "today's pacer, vertical sync off" : "present scheduler, vertical sync on",
                    options.refreshHz, options.phase, options.ppm, options.jitterMs, options.workMs, options.seconds);
    }
    report(showing);
    return 0;
}
