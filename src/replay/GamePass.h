#pragma once

#include "UnpaintedTarget.h"

#include <functional>

class Game;
class PlaybackDevices;
class RecordingDevices;
class RecordingJournal;
class ReplayReport;

// One pass of a Game, played the same wherever a game is played: the frame
// loop's live passes, a watched replay's, a replay moved or checked, a
// video's, and every test's. A pass is, in this order:
//
//   1. the devices' frame begins: game.input.devices->beginFrame();
//   2. the pass's input: a replay's player says whether there is a pass at
//      all and whether the game updates in it; without one the caller says
//      (live: whether the window has the focus); a recorder writes it down;
//   3. game.update(), if the game updates;
//   4. the picture: painted by the caller's paint step, or drawn into an
//      UnpaintedTarget when nobody sees the pass. Drawing takes random
//      numbers and changes state later updates read, so every pass is drawn;
//   5. what follows the pass, each only where it is set, in this order: the
//      player's check (PlaybackDevices::afterPass), the report, the music
//      (Assets::musicPassed, always), the journal, and last the end of a run
//      (runEnded, once the player has just died or the victory's ending has
//      just begun).
//
// A pass knows where it stands, so that a handler that must end the process
// from inside an X call (the lost display) can finish a pass cut short while
// its picture was drawn.
class GamePass {
public:
    /// Where the pass under way stands.
    enum class Step { BetweenPasses, Updating, Drawing };
    /// Paints the pass's picture into a target someone sees: Game::draw once.
    using Paint = std::function<void()>;

    /// A replay's passes: their input and their check. Null for a live pass.
    PlaybackDevices* player = nullptr;
    /// Writes down whether each pass updates; the game's devices must be it.
    RecordingDevices* recorder = nullptr;
    /// Notes what each pass did.
    ReplayReport* report = nullptr;
    /// Writes the recording down as it goes.
    RecordingJournal* journal = nullptr;
    /// Called after a pass in which a run has just ended.
    std::function<void()> runEnded;

    /// Plays one pass of `game`; `updates` says whether it updates, unless a
    /// player says so. Paints it with `paint`, or unpainted when it is empty.
    /// False, with nothing played past the devices' frame, when the player's
    /// replay has no pass left or the game has left it.
    bool play(Game& game, bool updates = true, const Paint& paint = {});

    /// For the lost display's handler: when the pass under way was drawing
    /// its picture, its update is whole and drawing changes nothing a replay
    /// keeps, so what follows it is done here, but for the end of a run, left
    /// to the caller, who keeps the recording anyway. Says whether the game
    /// now stands between passes; false if an update itself was cut short.
    bool finishCutPass();
    /// Where the pass under way stands.
    Step step() const { return where; }

private:
    void follow(const Game& game);
    bool runJustEnded(const Game& game);

    Step where = Step::BetweenPasses;
    const Game* playing = nullptr;  ///< the game of the pass under way
    bool wasDead = false, wasEnding = false;
    UnpaintedTarget unseen;
};
