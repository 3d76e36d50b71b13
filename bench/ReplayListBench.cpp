// --list-replays over a folder of 500 kept replays (copies of the committed
// victory and death-restart under names of their own, every one's facts
// already remembered, as after the first listing). One iteration is one
// listing. Beside it, to see where its time goes:
//   replayListRead    each file read and decoded whole (ReplayList::read), as
//                     the listing reads them
//   replayFilesOpened each file only read, not decoded
// The listing of replays never checked before plays each through the rules
// once (checkedReplay in ReplayCheckBench.cpp: the victory in about a tenth
// of a second), side by side on every core, and remembers what it found.

#include "ReplayCheckPool.h"
#include "ReplayFactsFile.h"
#include "ReplayFile.h"
#include "ReplayList.h"
#include "ReplayListing.h"
#include "ReplayStore.h"
#include "ScratchFolder.h"
#include "UserFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kReplays = 500;

// A data folder whose replays folder holds kReplays copies, half of each
// committed replay, and whose facts file remembers every one.
struct KeptReplays {
    KeptReplays() {
        std::string error;
        if (!UserFiles::makeFolders(folder, error)) std::abort();
        const std::string sources[] = {"tests/replays/victory.qmreplay", "tests/replays/death-restart.qmreplay"};
        ReplayFactsFile::Facts facts[2];
        std::string bytes[2];
        for (int i = 0; i < 2; ++i) {
            if (!UserFiles::readWhole(sources[i], bytes[i], error)) std::abort();
            const ReplayCheckPool::Result result = ReplayCheckPool::checkOne(sources[i]);
            ReplayData data;
            if (!result.outcome.verified || !ReplayFile::decode(bytes[i], data, error)) std::abort();
            facts[i] = ReplayFactsFile::verified(result.outcome.facts);
            facts[i].seed = data.seed;
            facts[i].passes = data.passCount();
            facts[i].digest = data.digest;
        }
        ReplayFactsFile::ByReplay remembered;
        for (int n = 0; n < kReplays; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "2026-12-%02d_%02d-%02d-00.qmreplay", 1 + n / 60 / 24, n / 60 % 24, n % 60);
            if (!UserFiles::writeAtomically(folder + "/" + name, bytes[n % 2], error)) std::abort();
            remembered[name] = facts[n % 2];
        }
        if (!ReplayFactsFile::write(factsPath, remembered, error)) std::abort();
    }

    ScratchFolder scratch;
    const std::string folder = scratch.path + "/quillmarsh/replays";
    const std::string factsPath = ReplayFactsFile::besideReplays(folder);
};

void replayListing(benchmark::State& state) {
    const KeptReplays kept;
    std::size_t lines = 0;
    for (auto _ : state) {
        const std::string list = ReplayListing::text(kept.folder, kept.factsPath);
        lines = static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
        benchmark::DoNotOptimize(list.data());
    }
    // The heading, a line a replay, the folder.
    if (lines != kReplays + 2) state.SkipWithError("the listing does not have a line a replay");
}

void replayListRead(benchmark::State& state) {
    const KeptReplays kept;
    for (auto _ : state) {
        const std::vector<ReplayList::Entry> entries = ReplayList::read(kept.folder);
        if (entries.size() != static_cast<std::size_t>(kReplays)) state.SkipWithError("not every replay was read");
        benchmark::DoNotOptimize(entries.data());
    }
}

void replayFilesOpened(benchmark::State& state) {
    const KeptReplays kept;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& name : ReplayStore::list(kept.folder)) {
            std::string contents, error;
            if (!UserFiles::readWhole(kept.folder + "/" + name, contents, error)) state.SkipWithError(error.c_str());
            bytes += contents.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

BENCHMARK(replayListing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(replayListRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(replayFilesOpened)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
