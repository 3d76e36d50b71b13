#pragma once

#include "FrameLoop.h"
#include "Game.h"
#include "LiveRecording.h"
#include "RecordingJournal.h"
#include "RecordingDevices.h"
#include "ReplayReport.h"
#include "SeekableReplay.h"
#include "UnpaintedTarget.h"

// `passes` passes of a try attached to `session`, played from `watch`'s game
// as the frame loop plays them, unpainted, with whatever the try's devices
// answer; the try saved when the victory's ending begins, as the frame loop
// saves it at a run's end. Whether the ending was reached.
inline bool playLiveTry(SeekableReplay& watch, FrameLoop::Session& session, LiveRecording& attempt, int passes) {
    UnpaintedTarget unseen;
    bool ending = false;
    for (int pass = 0; pass < passes; ++pass) {
        session.recorder->beginFrame();
        session.recorder->beginPass(true);
        watch.game().update();
        watch.game().draw(unseen);
        session.report->afterPass();
        session.journal->afterPass();
        if (watch.game().endingActive && !ending) attempt.save();
        ending = watch.game().endingActive;
    }
    return ending;
}
