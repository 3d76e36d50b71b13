/*
 * Finds a session's events by comparing the game's state after a pass with the state remembered
 * from the pass before. The constructor takes the first snapshot; afterPass() must then run once
 * after each pass, since its calls are what number the passes. It appends to the stored facts,
 * which lines() and text() put into words on request.
 */
#include "ReplayReport.h"

#include "Game.h"

ReplayReport::ReplayReport(const Game& game, int speedPercent)
    : game(game),
      speedPercent(speedPercent),
      waveIndex(game.waveIndex),
      waveFrame(game.waveFrame),
      dead(game.playerDead()),
      ending(game.endingActive) {}

void ReplayReport::afterPass() {
    ++passCount;
    const int wave = game.waveIndex + 1;

    // A wave begins with the first run of its script, which moves waveFrame off 0.
    if (game.waveFrame > 0 && (waveFrame == 0 || waveIndex != game.waveIndex))
        events.push_back({Fact::WaveBegan, passCount, wave});
    // Only the change from alive to dead is a death: a player who stays dead for 50 passes gives
    // one fact, on the first of them.
    const bool deadNow = game.playerDead();
    if (deadNow && !dead) events.push_back({Fact::Death, passCount, wave});
    // The ending stops every update: score and time are final from its first pass.
    if (game.endingActive && !ending)
        events.push_back({Fact::Victory, passCount, wave, game.finalScore(), game.finalSeconds()});
    // The snapshot moves on after the comparisons; moved earlier, it would equal the present state
    // and no event would be found.
    waveIndex = game.waveIndex;
    waveFrame = game.waveFrame;
    dead = deadNow;
    ending = game.endingActive;
}

std::vector<std::string> ReplayReport::lines() const {
    std::vector<std::string> all{"passes " + std::to_string(passCount)};
    if (speedPercent != 100) all.push_back("speed " + std::to_string(speedPercent) + " %");
    for (const Fact& fact : events) {
        const std::string at = " at pass " + std::to_string(fact.pass);
        const std::string wave = std::to_string(fact.wave);
        switch (fact.kind) {
            case Fact::WaveBegan: all.push_back("wave " + wave + " began" + at); break;
            case Fact::Death: all.push_back("death in wave " + wave + at); break;
            case Fact::Victory:
                all.push_back("victory" + at + ": score " + std::to_string(fact.score) + ", time " +
                              std::to_string(fact.seconds) + " seconds");
                break;
        }
    }
    return all;
}

std::string ReplayReport::text() const {
    std::string out;
    for (const std::string& line : lines()) out += line + "\n";
    return out;
}
