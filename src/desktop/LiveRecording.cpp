#include "LiveRecording.h"

#include "Console.h"
#include "FrameLoop.h"
#include "Game.h"
#include "RecordingJournal.h"
#include "ReplayKeeper.h"
#include "ReplayRecorder.h"
#include "ReplayReport.h"
#include "ReplayStore.h"
#include "SessionRecords.h"
#include "SystemDevices.h"

#include <cstdio>

LiveRecording::LiveRecording(Game& game, std::uint32_t seed, int speedPercent,
                             const std::string& folder, const std::string& recordsPath)
    : game(game),
      recorder(std::make_unique<ReplayRecorder>(SystemDevices::instance(), seed,
                                                static_cast<std::uint8_t>(speedPercent))),
      // The records count the same facts a playback of the replay shows.
      ownReport(std::make_unique<ReplayReport>(game, speedPercent)),
      report(ownReport.get()),
      store(std::make_unique<ReplayStore>(folder)),
      records(std::make_unique<SessionRecords>(*report, recorder->speedPercent(), recordsPath)) {
    startJournal();
}

LiveRecording::LiveRecording(Game& game, const ReplayData& source, std::uint64_t passes,
                             const std::string& sourceName, ReplayReport& report,
                             const std::string& folder)
    : game(game),
      recorder(std::make_unique<ReplayRecorder>(SystemDevices::instance(), source, passes, sourceName)),
      report(&report),
      store(std::make_unique<ReplayStore>(folder)) {
    startJournal();
}

LiveRecording::~LiveRecording() = default;

void LiveRecording::startJournal() {
    journal = std::make_unique<RecordingJournal>(*recorder, game, *report);
    std::string error;
    // A folder that cannot be made is told once, by the first save.
    if (!store->claimName(error)) return;
    if (!journal->start(ReplayStore::recordingPathOf(store->path()), error))
        Console::error("The run in progress is not written down as it goes: " + error);
}

void LiveRecording::attach(FrameLoop::Session& session) {
    game.input.devices = recorder.get();
    session.recorder = recorder.get();
    session.report = report;
    session.journal = journal->writing() ? journal.get() : nullptr;
    session.saveRecording = [this] { save(); };
}

void LiveRecording::detach(FrameLoop::Session& session) {
    session.recorder = nullptr;
    session.report = nullptr;
    session.journal = nullptr;
    session.saveRecording = {};
}

// The recording on disk first: it always holds what the records count.
void LiveRecording::save() {
    journal->flush(false);
    lastSaved = store->save(recorder->encode(game));
    if (!lastSaved) return;
    if (records) records->update(store->path(), false);
    ReplayKeeper::prune(store->folder(), store->path().substr(store->folder().size() + 1));
}

// The run under way counts too. The recording on disk goes only once the
// replay and the records hold all of it.
void LiveRecording::end() {
    if (ended) return;
    ended = true;
    journal->flush(true);
    if (!lastSaved) return;
    if (records) records->update(store->path(), true);
    if (!records || records->countedAll()) journal->discard();
}

const std::string& LiveRecording::replayPath() const { return store->path(); }
