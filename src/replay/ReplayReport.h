#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Game;

// The facts of a session, gathered by looking at the Game after each pass and
// printed one per line (waves counted from 1, as the screens show them: 1 to 9
// the enemy waves, 10 the boss, 11 the way out):
//   passes <N>
//   speed <percent> %
//   wave <W> began at pass <P>
//   death in wave <W> at pass <P>
//   victory at pass <P>: score <S>, time <T> seconds
// The first line counts every pass; the speed, in percent, follows it only for
// a session played below full speed; the others follow in the order they
// happened. Passes are numbered from 1.
class ReplayReport {
public:
    /// One of the lines after `passes`, as figures.
    struct Fact {
        enum Kind { WaveBegan, Death, Victory };
        Kind kind = WaveBegan;
        std::uint64_t pass = 0;  ///< the pass it happened on
        int wave = 0;            ///< the wave running then, counted from 1
        int score = 0;           ///< Victory: the final score
        int seconds = 0;         ///< Victory: the run's time
    };

    /// Watches `game`, which must outlive the report, from its present state,
    /// played at `speedPercent` of the full speed.
    explicit ReplayReport(const Game& game, int speedPercent = 100);

    /// Looks at the game after the pass just played.
    void afterPass();

    /// Passes seen.
    std::uint64_t passes() const { return passCount; }
    /// What happened so far, in order.
    const std::vector<Fact>& facts() const { return events; }
    /// The fact lines, in the order above, without line ends.
    std::vector<std::string> lines() const;
    /// The fact lines, each ending in a newline.
    std::string text() const;

private:
    const Game& game;
    int speedPercent;
    std::uint64_t passCount = 0;
    std::vector<Fact> events;
    int waveIndex;
    int waveFrame;
    bool dead;
    bool ending;
};
