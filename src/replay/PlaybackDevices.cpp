/*
 * Feeds the game recorded answers in the order they were recorded. The replay is stored as runs,
 * each repeating one kind of pass; beginPass() steps through them, and the query methods walk the
 * current pass's list through expect(). afterPass() and finish() compare digests of the game's
 * state. The first difference sets `left`: from then on queries answer false or zero, no pass
 * begins, and the text of that first problem stands.
 */
#include "PlaybackDevices.h"

#include "GameDigest.h"

#include <cstring>

// `replay` is declared before `totalPasses`, so it already holds the moved data when its passes
// are counted.
PlaybackDevices::PlaybackDevices(ReplayData data)
    : replay(std::move(data)), totalPasses(replay.passCount()) {}

void PlaybackDevices::beginFrame() {}

bool PlaybackDevices::beginPass(bool& updates) {
    // Too few queries can only be noticed once the pass is over, so the previous pass is checked
    // here, and the last one by the call that finds no more runs or by finish().
    if (desynchronised() || !passComplete()) return false;
    // A loop, so that a run with a count of 0 is skipped. Runs of 3 and 2 passes serve passes 1 to
    // 3 and 4 to 5.
    while (leftInRun == 0) {
        if (runIndex == replay.runs.size()) {
            // Without a current pass, passComplete() has nothing to miss and a further query is
            // reported as outside any pass.
            current = nullptr;
            return false;
        }
        const ReplayRun& run = replay.runs[runIndex++];
        current = &replay.kinds[run.kind];
        leftInRun = run.count;
    }
    --leftInRun;
    ++passNumber;
    nextQuery = 0;
    updates = current->updates;
    return true;
}

// A pass is done when it asked all its queries; saying so otherwise leaves the replay.
bool PlaybackDevices::passComplete() const {
    if (!current || nextQuery == current->queries.size()) return true;
    leave("the game asked " + std::to_string(nextQuery) + " of the pass's " +
          std::to_string(current->queries.size()) + " recorded queries; the next was " +
          ReplayFile::describe(current->queries[nextQuery]));
    return false;
}

void PlaybackDevices::leave(const std::string& what) const {
    left = true;
    // A query before the first beginPass() is charged to pass 1, since 0 means the game has not
    // left the replay.
    desyncPass = passNumber == 0 ? 1 : passNumber;
    problemText = "at pass " + std::to_string(desyncPass) + ", " + what;
}

// Moves `nextQuery` on only when the query matches; null tells the caller to give its neutral
// answer.
const ReplayQuery* PlaybackDevices::expect(ReplayQuery::Kind kind, std::uint32_t first,
                                        std::uint32_t second) const {
    if (desynchronised()) return nullptr;
    ReplayQuery asked;
    asked.kind = kind;
    asked.first = first;
    asked.second = second;
    if (!current) {
        leave("the game asked " + ReplayFile::describe(asked) + " outside any recorded pass");
        return nullptr;
    }
    if (nextQuery == current->queries.size()) {
        leave("the game asked " + ReplayFile::describe(asked) + " after the pass's " +
              std::to_string(current->queries.size()) + " recorded queries");
        return nullptr;
    }
    const ReplayQuery& recorded = current->queries[nextQuery];
    if (!recorded.asks(asked)) {
        leave("query " + std::to_string(nextQuery + 1) + ": the game asked " +
              ReplayFile::describe(asked) + " where the replay has " +
              ReplayFile::describe(recorded));
        return nullptr;
    }
    ++nextQuery;
    return &recorded;
}

bool PlaybackDevices::isKeyPressed(int key) const {
    const ReplayQuery* q = expect(ReplayQuery::Key, static_cast<std::uint32_t>(key), 0);
    return q && q->answer;
}

bool PlaybackDevices::isJoystickConnected(unsigned id) const {
    const ReplayQuery* q = expect(ReplayQuery::Connected, id, 0);
    return q && q->answer;
}

unsigned PlaybackDevices::getButtonCount(unsigned id) const {
    const ReplayQuery* q = expect(ReplayQuery::ButtonCount, id, 0);
    return q ? q->answer : 0;
}

bool PlaybackDevices::isButtonPressed(unsigned id, unsigned button) const {
    const ReplayQuery* q = expect(ReplayQuery::Button, id, button);
    return q && q->answer;
}

bool PlaybackDevices::hasAxis(unsigned id, int axis) const {
    const ReplayQuery* q = expect(ReplayQuery::HasAxis, id, static_cast<std::uint32_t>(axis));
    return q && q->answer;
}

float PlaybackDevices::getAxisPosition(unsigned id, int axis) const {
    const ReplayQuery* q = expect(ReplayQuery::Axis, id, static_cast<std::uint32_t>(axis));
    float position = 0;
    // The answer holds the float's bits, so they are copied, not converted: 0x3f800000 gives 1.0,
    // where a cast would give 1065353216.
    if (q) std::memcpy(&position, &q->answer, sizeof position);
    return position;
}

void PlaybackDevices::afterPass(const Game& game) {
    if (desynchronised() || nextCheckpoint == replay.checkpoints.size()) return;
    const ReplayCheckpoint& checkpoint = replay.checkpoints[nextCheckpoint];
    // Only the exact pass uses up a checkpoint, so they must stand in rising order: with the next
    // at pass 600, passes 1 to 599 return here.
    if (checkpoint.pass != passNumber) return;
    ++nextCheckpoint;
    checkDigest(game, checkpoint.digest, "after pass " + std::to_string(passNumber));
}

void PlaybackDevices::checkDigest(const Game& game, std::uint64_t recorded, const std::string& when) {
    const std::uint64_t digest = GameDigest::of(game);
    if (digest == recorded) return;
    left = true;
    desyncPass = passNumber;
    problemText = when + ", the game's digest is " + GameDigest::hex(digest) +
                  " where the replay has " + GameDigest::hex(recorded);
}

bool PlaybackDevices::finish(const Game& game) {
    if (!desynchronised() && passComplete()) {
        // Stopping early is reported first, because the final digest describes the state after the
        // last pass only.
        if (passNumber < totalPasses) {
            leave("playback stopped after " + std::to_string(passNumber) + " of " +
                  std::to_string(totalPasses) + " passes");
        } else {
            checkDigest(game, replay.digest, "after the last pass (" + std::to_string(passNumber) + ")");
        }
    }
    // Asked again because the checks above may themselves have left the replay.
    if (desynchronised()) {
        verdictText = "replay desynchronised " + problemText;
        return false;
    }
    verdictText = "replay verified: " + std::to_string(passNumber) + " passes, digest " +
                  GameDigest::hex(replay.digest) + " matches";
    if (replay.interrupted) {
        // A failed checkpoint has returned above, so this counts matching ones only.
        verdictText += ", and " + std::to_string(nextCheckpoint) +
                       " checkpoints; interrupted at pass " + std::to_string(passNumber);
    }
    if (replay.takenOver()) {
        verdictText += ", taken over at pass " + std::to_string(replay.takeover.pass) + " from " +
                       replay.takeover.source;
    }
    return true;
}
