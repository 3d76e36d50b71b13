/*
 * Carries a game through one pass and notes in `where` how far it has come. play() normally runs
 * follow() after the picture; finishCutPass() runs it instead when the drawing was cut short, on
 * the game remembered in `playing`.
 */
#include "GamePass.h"

#include "Assets.h"
#include "Game.h"
#include "PlaybackDevices.h"
#include "RecordingDevices.h"
#include "RecordingJournal.h"
#include "ReplayReport.h"

bool GamePass::play(Game& game, bool updates, const Paint& paint) {
    game.input.devices->beginFrame();
    // Refusing here comes before `where` changes, so after a completed pass finishCutPass() still
    // answers true.
    if (player && !player->beginPass(updates)) return false;
    playing = &game;
    where = Step::Updating;
    if (recorder) recorder->beginPass(updates);
    if (updates) game.update();
    where = Step::Drawing;
    if (paint)
        paint();
    else
        game.draw(unseen);
    follow(game);
    if (runEnded && runJustEnded(game)) runEnded();
    return true;
}

bool GamePass::finishCutPass() {
    if (where == Step::Updating) return false;
    if (where == Step::Drawing) follow(*playing);
    return true;
}

// Touches nothing of the display: the lost display's handler calls it too.
void GamePass::follow(const Game& game) {
    if (player) player->afterPass(game);
    if (report) report->afterPass();
    Assets::musicPassed();
    if (journal) journal->afterPass();
    where = Step::BetweenPasses;
}

// The player has just died, or the victory's ending has just begun.
bool GamePass::runJustEnded(const Game& game) {
    const bool dead = game.playerDead();
    // Only a change from false to true counts: a player dead for 100 passes in a row ends the run
    // once.
    const bool ended = (dead && !wasDead) || (game.endingActive && !wasEnding);
    wasDead = dead;
    wasEnding = game.endingActive;
    return ended;
}
