#pragma once

#include "ReplayCheck.h"
#include "ReplayFile.h"

#include <cstdint>
#include <vector>

// Where things happen in a replay, found by playing it through the rules
// alone (ReplayCheck): where the title screen gives way to play, where each
// wave's countdown begins and where the player died. What seeking to a wave
// and taking over a run start from. Passes are numbered from 1, as
// ReplayReport numbers them: pass P is the game as it is once P passes are
// played. The pictures' sizes must be loaded first (Assets::loadForRules(),
// or loadAll()).
struct ReplayTimeline {
    /// The first pass of a wave's countdown: the run has started, the music's
    /// fade-in is over, the countdown is whole and the player is alive.
    struct WaveStart {
        std::uint64_t pass = 0;  ///< the pass after which the countdown stands at its full length
        int wave = 0;            ///< the wave counted from 1, as the screens count it; 10 is the boss
    };

    /// Passes played (the replay's length when it verifies).
    std::uint64_t passes = 0;
    /// The first pass at which the title screen is over; 0 if it never is.
    std::uint64_t controlsBoundAt = 0;
    /// Every wave countdown's first pass, in pass order, over every run of the
    /// session: a run restarted after a death begins again at wave 1.
    std::vector<WaveStart> waveStarts;
    /// The passes at which the player died.
    std::vector<std::uint64_t> deaths;
    /// The check's verdict and the facts of the replay.
    ReplayCheck::Outcome outcome;

    /// Plays `data` through to its end and notes where everything happened.
    static ReplayTimeline of(const ReplayData& data);
};
