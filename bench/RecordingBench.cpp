// What writing the recording down as it goes costs the frame loop: the
// committed victory replay played again pass by pass through a recorder, as a
// session records it, with a RecordingJournal writing it into a folder on the
// disk (/var/tmp, or $QUILLMARSH_BENCH_FOLDER), and the journal's part of
// each pass timed on the wall clock: afterPass() every pass, and at the run's
// end (the victory) and the session's the flush that waits for the disk, as
// the game does them. Counters: the mean, 99th percentile and worst pass in
// microseconds, the mean and worst as shares of the 16.7 ms frame, the worst
// of the waits for the disk, the passes that wrote a chunk, the file's size.

#include "Game.h"
#include "RecordingJournal.h"
#include "ReplayHarness.h"
#include "ReplayStore.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void recordingAsItGoes(benchmark::State& state) {
    ReplayData data;
    std::string error;
    if (!ReplayFile::load("tests/replays/victory.qmreplay", data, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const char* chosen = std::getenv("QUILLMARSH_BENCH_FOLDER");
    std::string pattern = std::string(chosen ? chosen : "/var/tmp") + "/quillmarsh-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a folder to write in");
        return;
    }
    const std::string path = pattern + "/bench.qmreplay" + ReplayStore::kRecordingSuffix;
    using Clock = std::chrono::steady_clock;
    auto microsSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    std::vector<double> micros;
    double worstFlush = 0;
    std::size_t chunkPasses = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReplayedSession session(data);
        bool ending = false;
        {
            RecordingJournal journal(session.recorder, *session.game, *session.report);
            if (!journal.start(path, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            micros.clear();
            while (session.pass()) {
                const std::uint64_t before = journal.passesWritten();
                const auto start = Clock::now();
                journal.afterPass();
                micros.push_back(microsSince(start));
                if (session.game->endingActive && !ending) {
                    const auto flushStart = Clock::now();
                    journal.flush(false);
                    const double flush = microsSince(flushStart);
                    micros.back() += flush;
                    worstFlush = std::max(worstFlush, flush);
                }
                ending = session.game->endingActive;
                if (journal.passesWritten() != before) ++chunkPasses;
            }
            const auto start = Clock::now();
            journal.flush(true);
            const double flush = microsSince(start);
            micros.push_back(flush);
            worstFlush = std::max(worstFlush, flush);
            struct stat info;
            bytes = ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
            journal.discard();
        }
        state.ResumeTiming();
    }
    ::rmdir(pattern.c_str());
    if (micros.empty()) return;
    double sum = 0;
    for (double m : micros) sum += m;
    const double worst = *std::max_element(micros.begin(), micros.end());
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    state.counters["passes"] = static_cast<double>(micros.size());
    state.counters["mean_us"] = sum / micros.size();
    state.counters["mean_share_of_frame_pct"] = sum / micros.size() / 16666.7 * 100;
    state.counters["worst_us"] = worst;
    state.counters["worst_share_of_frame_pct"] = worst / 16666.7 * 100;
    state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
    state.counters["worst_run_end_flush_us"] = worstFlush;
    state.counters["chunk_passes"] = static_cast<double>(chunkPasses) / state.iterations();
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(recordingAsItGoes)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
