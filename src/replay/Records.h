#pragma once

#include "ReplayReport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The player's records, one set for each game speed (in percent, 100 the full
// speed), so that an assisted run never stands beside a full-speed one: the
// best victory by score, the fastest victory, the furthest wave any run
// reached, and the counts of runs started, deaths and victories. Each record
// names the replay that holds it, and every victory's replay is listed, so
// that pruning keeps them. A run lasts from the start of wave 1 to a death,
// the victory, or the end of its session. The date of a record is the day its
// session began, read from the replay's name.
//
// text() and parse() are the records file, a few lines a person can read.
class Records {
public:
    /// One run as the records count it.
    struct Run {
        enum class End { Open, Death, Victory };
        End end = End::Open;      ///< Open: the session ended during the run
        int furthestWave = 0;     ///< the furthest wave begun, counted from 1 as the screens count
        int score = 0;            ///< Victory: the final score
        int seconds = 0;          ///< Victory: the run's time
        std::string replay;       ///< the replay's file name, without its folder
        std::uint64_t passBefore = 0;  ///< the pass of the last fact before the run, 0 for a session's first
        std::uint64_t endPass = 0;     ///< Death or Victory: the pass it ended on
    };

    /// A record and the run that holds it.
    struct Mark {
        bool set = false;     ///< false while no run has set it
        int score = 0;        ///< best score and fastest victory: the victory's score
        int seconds = 0;      ///< best score and fastest victory: the victory's time
        int wave = 0;         ///< furthest wave: the wave
        std::string date;     ///< "2026-12-15", or "-" when the replay's name gives none
        std::string replay;   ///< the replay's file name
    };

    /// The records of one speed.
    struct Tally {
        unsigned long runs = 0;       ///< runs started
        unsigned long deaths = 0;     ///< runs ended by a death
        unsigned long victories = 0;  ///< runs ended by the victory
        Mark bestScore;               ///< the victory with the highest score
        Mark fastest;                 ///< the victory with the shortest time
        Mark furthest;                ///< the run that reached the furthest wave
        std::vector<std::string> victoryReplays;  ///< every replay with a victory in it, each once
    };

    /// The file format this program writes and reads.
    static constexpr int kFormat = 1;

    /// Every speed's records, the full speed first.
    std::map<int, Tally, std::greater<int>> bySpeed;
    /// False when kept replays may hold runs these records have not counted
    /// (they were started afresh beside older replays): pruning then deletes
    /// nothing, and --rebuild-records counts them.
    bool everyReplayCounted = true;
    /// The newest replay whose runs these records have counted; empty when
    /// unknown (records from before they kept it). A newer replay that no
    /// session has counted tells of runs that were never written here.
    std::string countedThrough;
    /// For a session whose recording is still on disk beside its replay: how
    /// many of its runs these records have counted. Recovering the recording
    /// counts only the runs after those, so no run is counted twice.
    std::map<std::string, unsigned long> sessionRunsCounted;

    /// Counts `run`, played at `speedPercent`, and takes each record it beats;
    /// an equal value leaves the earlier record standing.
    void add(int speedPercent, const Run& run);

    /// The runs the facts of one session tell, in order; a run still under
    /// way at the last fact comes last, with End::Open.
    static std::vector<Run> runsOf(const std::vector<ReplayReport::Fact>& facts,
                                   const std::string& replay);

    /// No run counted at any speed.
    bool empty() const;
    /// The replays a record names and every replay with a victory in it.
    std::set<std::string> replaysToKeep() const;
    /// The replay of the best victory by score (full speed first, then the
    /// fastest assisted speed), or with no victory yet of the furthest run;
    /// empty when there is none.
    std::string bestReplay() const;

    /// The records file's contents.
    std::string text() const;
    /// Reads a records file's contents. False with one sentence in `error`
    /// (naming the line) when it is not a file of this format.
    static bool parse(const std::string& text, Records& records, std::string& error);

    /// The records as an aligned table, the full speed's rows first, then
    /// each assisted speed's rows marked with it; ends in a newline.
    std::string table() const;

    /// A stage (a wave counted from 1) as the player sees it: "wave 7", "the
    /// boss", for the way out after the boss "victory" when `won`, else "the
    /// way out", and "before wave 1" for none yet.
    static std::string stageName(int wave, bool won);
};
