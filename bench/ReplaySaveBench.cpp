// What remembering a saved replay's facts adds to the save, beside the save
// itself. One iteration is one save of the committed victory:
//   replaySaved            the replay written whole and atomically
//                          (ReplayStore::save), as at every run's end
//   factsRemembered/N      what LiveRecording adds after it: the bytes saved
//                          decoded for their seed, passes and digest, and the
//                          facts file beside a folder of N kept replays, every
//                          one remembered, read, updated and written again
// Each iteration remembers other facts than the one before, so the facts
// file is written every time, as when a session has played on since its
// last save.

#include "ReplayFactsFile.h"
#include "ReplayFile.h"
#include "ReplayStore.h"
#include "ScratchFolder.h"
#include "UserFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// 2026-12-15 17:30:05 UTC, a time after every kept replay's.
constexpr std::time_t kSessionStart = 1797355805;

struct SavedFolder {
    explicit SavedFolder(int kept) {
        std::string error;
        if (!UserFiles::makeFolders(folder, error) ||
            !UserFiles::readWhole("tests/replays/victory.qmreplay", bytes, error))
            std::abort();
        ReplayFactsFile::ByReplay remembered;
        for (int n = 0; n < kept; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "2026-12-%02d_%02d-%02d-00.qmreplay", 1 + n / 60 / 24, n / 60 % 24,
                          n % 60);
            if (!UserFiles::writeAtomically(folder + "/" + name, bytes, error)) std::abort();
            remembered[name].verified = true;
        }
        if (!ReplayFactsFile::write(ReplayFactsFile::besideReplays(folder), remembered, error)) std::abort();
    }

    ScratchFolder scratch;
    const std::string folder = scratch.path + "/quillmarsh/replays";
    std::string bytes;
};

void replaySaved(benchmark::State& state) {
    const SavedFolder saved(20);
    ReplayStore store(saved.folder, kSessionStart);
    for (auto _ : state)
        if (!store.save(saved.bytes)) state.SkipWithError("the replay was not saved");
}

void factsRemembered(benchmark::State& state) {
    const SavedFolder saved(static_cast<int>(state.range(0)));
    ReplayStore store(saved.folder, kSessionStart);
    if (!store.save(saved.bytes)) state.SkipWithError("the replay was not saved");
    const std::string name = store.path().substr(saved.folder.size() + 1);
    int wave = 0;
    for (auto _ : state) {
        ReplayData data;
        std::string error, problem;
        if (!ReplayFile::decode(saved.bytes, data, error)) state.SkipWithError(error.c_str());
        ReplayFactsFile::Facts facts = ReplayFactsFile::ofRecording(data, {});
        facts.furthestWave = wave = (wave + 1) % 12;
        if (!ReplayFactsFile::remember(saved.folder, name, facts, problem)) state.SkipWithError(problem.c_str());
    }
}

}  // namespace

BENCHMARK(replaySaved)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(factsRemembered)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
