#include "Practice.h"

#include "Records.h"
#include "ReplayCheckPool.h"
#include "ReplayFile.h"
#include "ReplayStore.h"
#include "ReplayTimeline.h"

#include <algorithm>
#include <vector>

namespace Practice {

namespace {

// A run of a kept replay, and its file's place among the files checked (the
// newest last).
struct Reached {
    std::size_t replay = 0;
    Records::Run run;
};

// Did `a` get further than `b`?
bool further(const Reached& a, const Reached& b) {
    const bool aWon = a.run.end == Records::Run::End::Victory, bWon = b.run.end == Records::Run::End::Victory;
    if (aWon != bWon) return aWon;
    if (a.run.furthestWave != b.run.furthestWave) return a.run.furthestWave > b.run.furthestWave;
    if (a.run.score != b.run.score) return a.run.score > b.run.score;
    if (a.replay != b.replay) return a.replay > b.replay;
    return a.run.passBefore > b.run.passBefore;
}

}  // namespace

bool find(const std::string& replaysFolder, int stage, Choice& choice, std::string& message) {
    std::vector<std::string> files;
    for (const std::string& name : ReplayStore::list(replaysFolder)) {
        const std::string file = replaysFolder + "/" + name;
        ReplayData data;
        std::string error;
        if (!ReplayFile::load(file, data, error) || data.takenOver()) continue;
        files.push_back(file);
    }

    std::vector<Reached> reached;
    ReplayCheckPool::run(files, [&](std::size_t i, const ReplayCheckPool::Result& result) {
        if (result.status != 0) return;
        for (const Records::Run& run : Records::runsOf(result.outcome.facts, ""))
            if (run.furthestWave >= stage) reached.push_back({i, run});
    });
    std::sort(reached.begin(), reached.end(), further);

    // A run that died on the very pass its wave before ended counts as
    // reaching the stage but never began its countdown alive: the next one.
    for (const Reached& found : reached) {
        const Records::Run& run = found.run;
        ReplayData data;
        std::string error;
        if (!ReplayFile::load(files[found.replay], data, error)) continue;  // gone since its check
        const ReplayTimeline timeline = ReplayTimeline::of(data);
        for (const ReplayTimeline::WaveStart& start : timeline.waveStarts) {
            const bool ended = run.end != Records::Run::End::Open;
            if (start.wave != stage || start.pass <= run.passBefore || (ended && start.pass > run.endPass)) continue;
            choice.file = files[found.replay];
            choice.pass = start.pass;
            choice.stage = stage;
            return true;
        }
    }
    message = "No kept run reached " + Records::stageName(stage, false) + ": play one that does, then practise it.";
    return false;
}

}  // namespace Practice
