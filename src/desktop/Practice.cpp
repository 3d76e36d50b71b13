#include "Practice.h"

#include "Records.h"
#include "ReplayCheckPool.h"
#include "ReplayFile.h"
#include "ReplayStore.h"
#include "ReplayTimeline.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Practice {

namespace {

// One run of a kept replay that reached the stage, and the passes between
// which it was played.
struct Run {
    std::size_t replay = 0;    // its file's place among the files checked, the newest last
    int furthestWave = 0;
    bool won = false;
    int score = 0;
    std::uint64_t after = 0;   // the last pass of the run before it (0 for the first)
    std::uint64_t until = std::numeric_limits<std::uint64_t>::max();  // its death or victory
};

// The runs of one session's facts, cut where Records::runsOf cuts them.
std::vector<Run> runsOf(const std::vector<ReplayReport::Fact>& facts, std::size_t replay) {
    std::vector<Run> runs;
    bool open = false;
    std::uint64_t lastPass = 0;
    for (const ReplayReport::Fact& fact : facts) {
        if (!open || (fact.kind == ReplayReport::Fact::WaveBegan && fact.wave == 1)) {
            runs.push_back(Run{});
            runs.back().replay = replay;
            runs.back().after = lastPass;
            open = true;
        }
        Run& run = runs.back();
        run.furthestWave = std::max(run.furthestWave, fact.wave);
        if (fact.kind == ReplayReport::Fact::Death || fact.kind == ReplayReport::Fact::Victory) {
            run.won = fact.kind == ReplayReport::Fact::Victory;
            run.score = fact.score;
            run.until = fact.pass;
            open = false;
        }
        lastPass = fact.pass;
    }
    return runs;
}

// Did run `a` get further than `b`?
bool further(const Run& a, const Run& b) {
    if (a.won != b.won) return a.won;
    if (a.furthestWave != b.furthestWave) return a.furthestWave > b.furthestWave;
    if (a.score != b.score) return a.score > b.score;
    if (a.replay != b.replay) return a.replay > b.replay;
    return a.after > b.after;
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

    std::vector<Run> reached;
    ReplayCheckPool::run(files, [&](std::size_t i, const ReplayCheckPool::Result& result) {
        if (result.status != 0) return;
        for (const Run& run : runsOf(result.outcome.facts, i))
            if (run.furthestWave >= stage) reached.push_back(run);
    });
    std::sort(reached.begin(), reached.end(), further);

    // A run that died on the very pass its wave before ended counts as
    // reaching the stage but never began its countdown alive: the next one.
    for (const Run& run : reached) {
        ReplayData data;
        std::string error;
        if (!ReplayFile::load(files[run.replay], data, error)) continue;  // gone since its check
        const ReplayTimeline timeline = ReplayTimeline::of(data);
        for (const ReplayTimeline::WaveStart& start : timeline.waveStarts) {
            if (start.wave != stage || start.pass <= run.after || start.pass > run.until) continue;
            choice.file = files[run.replay];
            choice.pass = start.pass;
            choice.stage = stage;
            return true;
        }
    }
    message = "No kept run reached " + Records::stageName(stage, false) + ": play one that does, then practise it.";
    return false;
}

}  // namespace Practice
