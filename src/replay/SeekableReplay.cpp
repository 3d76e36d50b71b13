/*
 * Moves a watched replay by playing its passes, forward from where it stands or, to go back, from
 * the first pass on a newly built game. The playback's pass count is the position, and everything
 * restart() builds is replaced together.
 */
#include "SeekableReplay.h"

#include "Assets.h"
#include "Game.h"
#include "PlayTime.h"
#include "Random.h"
#include "PlaybackDevices.h"
#include "ReplayReport.h"

SeekableReplay::SeekableReplay(ReplayData data, Comfort comfort)
    : replay(std::move(data)), comfort(comfort) {
    restart();
}

SeekableReplay::~SeekableReplay() = default;

// As a program that watches the replay begins: the generator seeded, then the
// game built (its backdrop takes random numbers), then the devices.
void SeekableReplay::restart() {
    taken = false;
    facts.reset();
    playback.reset();
    current.reset();
    Assets::resetMusic();
    Random::seed(replay.seed);
    current = std::make_unique<Game>();
    current->noScreenShake = comfort.noScreenShake;
    current->reducedFlashing = comfort.reducedFlashing;
    playback = std::make_unique<PlaybackDevices>(replay);
    facts = std::make_unique<ReplayReport>(*current, replay.speedPercent);
    current->input.devices = playback.get();
    // The resets above destroyed the objects these pointers named, so each restart must point the
    // pass at the new ones.
    pass.player = playback.get();
    pass.report = facts.get();
}

bool SeekableReplay::playPass(const GamePass::Paint& paint) { return pass.play(*current, true, paint); }

void SeekableReplay::moveTo(std::uint64_t next) {
    Assets::holdSound();
    // With 10 passes played, moveTo(15) plays 11 to 14, while moveTo(5) restarts and plays 1 to 4.
    if (next < nextPass() || taken) restart();
    while (nextPass() < next)
        if (!playPass()) break;
}

std::uint64_t SeekableReplay::nextPass() const { return playback->pass() + 1; }

double SeekableReplay::secondsPerPass() const { return PlayTime::secondsOf(1, replay.speedPercent); }
