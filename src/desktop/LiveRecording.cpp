#include "LiveRecording.h"

#include "Console.h"
#include "FrameLoop.h"
#include "Game.h"
#include "RecordingJournal.h"
#include "ReplayFactsFile.h"
#include "ReplayKeeper.h"
#include "RecordingDevices.h"
#include "ReplayReport.h"
#include "ReplayStore.h"
#include "SessionRecords.h"
#include "SnapshotDevices.h"

#include <cstdio>

LiveRecording::LiveRecording(Game& game, std::uint32_t seed, int speedPercent,
                             const std::string& folder, const std::string& recordsPath)
    : LiveRecording(game, seed, speedPercent, folder, recordsPath, SnapshotDevices::instance()) {}

LiveRecording::LiveRecording(Game& game, std::uint32_t seed, int speedPercent,
                             const std::string& folder, const std::string& recordsPath, Devices& devices)
    : game(game),
      recorder(std::make_unique<RecordingDevices>(devices, seed, static_cast<std::uint8_t>(speedPercent))),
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
      recorder(std::make_unique<RecordingDevices>(SnapshotDevices::instance(), source, passes, sourceName)),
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

void LiveRecording::attach(FrameLoop::Hooks& hooks) {
    game.input.devices = recorder.get();
    GamePass& pass = hooks.livePass;
    pass.recorder = recorder.get();
    pass.report = report;
    pass.journal = journal->writing() ? journal.get() : nullptr;
    pass.runEnded = [this] { save(); };
    hooks.saveRecording = [this] { save(); };
}

void LiveRecording::detach(FrameLoop::Hooks& hooks) {
    GamePass& pass = hooks.livePass;
    pass.recorder = nullptr;
    pass.report = nullptr;
    pass.journal = nullptr;
    pass.runEnded = {};
    hooks.saveRecording = {};
}

// The recording on disk first: it always holds what the records count.
void LiveRecording::save() {
    journal->flush(false);
    const std::string bytes = recorder->encode(game);
    lastSaved = store->save(bytes);
    if (!lastSaved) return;
    if (records) records->update(store->path(), false);
    const std::string name = store->path().substr(store->folder().size() + 1);
    ReplayKeeper::prune(store->folder(), name);
    rememberFacts(bytes, name);
}

// The report has seen every pass the replay holds, so its facts are what a
// check of the replay finds; a report that has not is left for the check.
void LiveRecording::rememberFacts(const std::string& replayBytes, const std::string& name) {
    ReplayData saved;
    std::string error;
    if (!ReplayFile::decode(replayBytes, saved, error) || saved.passCount() != report->passes()) return;
    ReplayFactsFile::rememberSaved(store->folder(), name, ReplayFactsFile::ofRecording(saved, report->facts()));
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
