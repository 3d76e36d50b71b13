#pragma once

#include "FrameLoop.h"
#include "Game.h"
#include "SeekableReplay.h"

// `passes` passes of a try attached to `hooks`, played from `watch`'s game
// as the frame loop plays them (its live pass, unpainted: the try saved at a
// run's end), with whatever the try's devices answer. Whether the ending was
// reached.
inline bool playLiveTry(SeekableReplay& watch, FrameLoop::Hooks& hooks, int passes) {
    for (int pass = 0; pass < passes; ++pass) hooks.livePass.play(watch.game());
    return watch.game().endingActive;
}
