/*
 * Answers device queries from the wrapped devices and appends each recorded one to a byte buffer
 * that stands for the pass under way. Starting the next pass files that buffer: bytes equal to the
 * previous pass lengthen the last run, other bytes are looked up among the known kinds or become a
 * new one. The newest pass therefore lives only in the buffer, and the encoding methods have to
 * add it themselves. The kind list and its index hold the same byte strings and must change
 * together, since a kind's number is its position in the list.
 */
#include "RecordingDevices.h"

#include "GameDigest.h"

#include <algorithm>
#include <cstring>

RecordingDevices::RecordingDevices(Devices& devices, std::uint32_t seed, std::uint8_t speedPercent)
    : devices(devices), seedValue(seed), speed(speedPercent), open(1024) {}

// The source's runs up to `passes`, its kinds numbered afresh in the order
// they are first used: what recording those passes would have stored. The
// last pass is taken back out of the runs and left open.
RecordingDevices::RecordingDevices(Devices& devices, const ReplayData& source, std::uint64_t passes,
                               const std::string& sourceName)
    : RecordingDevices(devices, source.seed, source.speedPercent) {
    std::uint64_t left = std::min(passes, source.passCount());
    if (left == 0) return;
    // Set only when at least one pass is taken over, because a mark with pass 0 means no takeover.
    takeoverMark.pass = left;
    takeoverMark.source = ReplayFile::sourceNameOf(sourceName);
    this->passes = left;
    for (const ReplayRun& run : source.runs) {
        if (left == 0) break;
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(run.count, left));
        left -= count;
        std::string bytes = ReplayFile::encodePass(source.kinds[run.kind]);
        auto found = kindIndex.find(bytes);
        if (found == kindIndex.end()) {
            found = kindIndex.emplace(bytes, static_cast<std::uint32_t>(kinds.size())).first;
            kinds.push_back(std::move(bytes));
        }
        // Kinds are matched by their encoded bytes, so two neighbouring source runs can end up as
        // one kind here and are joined.
        if (!runs.empty() && runs.back().kind == found->second)
            runs.back().count += count;
        else
            runs.push_back(ReplayRun{found->second, count});
    }

    const std::uint32_t last = runs.back().kind;
    // With passes = 10 and source runs of 6 and 8, the runs are first 6 and 4, then 6 and 3, with
    // the tenth pass left in the buffer.
    if (--runs.back().count == 0) runs.pop_back();
    const std::string& lastBytes = kinds[last];
    if (lastBytes.size() > open.size()) open.resize(lastBytes.size());
    // The bytes are copied out before the kind may be removed below, since lastBytes refers into
    // kinds.
    std::memcpy(open.data(), lastBytes.data(), lastBytes.size());
    used = lastBytes.size();
    // A kind first asked in the last pass is not stored until that pass closes.
    const bool stored = std::any_of(runs.begin(), runs.end(), [&](const ReplayRun& run) { return run.kind == last; });
    if (!stored) {
        // Kinds are numbered by first use, so one that no remaining run uses must be the newest,
        // at the back. The index entry goes first because its key is read from kinds.
        kindIndex.erase(kinds.back());
        kinds.pop_back();
    }
}

void RecordingDevices::beginFrame() { devices.beginFrame(); }

void RecordingDevices::beginPass(bool updates) {
    // A pass is closed only when the next one begins, so queries asked after its update still
    // belong to it.
    if (passes > 0) closePass();
    ++passes;
    // The first byte is the update flag, so a pass that asks nothing still has one byte.
    open[0] = updates ? 1 : 0;
    used = 1;
}

// Most passes repeat the one before: one size check and one comparison.
void RecordingDevices::closePass() {
    if (!runs.empty()) {
        const std::string& last = kinds[runs.back().kind];
        if (last.size() == used && std::memcmp(last.data(), open.data(), used) == 0) {
            ++runs.back().count;
            return;
        }
    }
    const std::uint32_t kind = kindOfOpenPass();
    // An answer equal to the number of stored kinds means the bytes are new, and that number is
    // the position they get. Passes A, A, B, A give two kinds and the runs 0 twice, 1 once, 0
    // once.
    if (kind == kinds.size()) {
        kinds.emplace_back(reinterpret_cast<const char*>(open.data()), used);
        kindIndex.emplace(kinds.back(), kind);
    }
    runs.push_back(ReplayRun{kind, 1});
}

std::uint32_t RecordingDevices::kindOfOpenPass() const {
    const auto found = kindIndex.find(std::string(reinterpret_cast<const char*>(open.data()), used));
    return found == kindIndex.end() ? static_cast<std::uint32_t>(kinds.size()) : found->second;
}

void RecordingDevices::note(ReplayQuery::Kind kind, std::uint32_t first, std::uint32_t second,
                          std::uint32_t answer) const {
    if (passes == 0) return;
    // One doubling is enough as long as kMaxQueryBytes is no larger than the buffer, which starts
    // at 1024 bytes.
    if (used + ReplayFile::kMaxQueryBytes > open.size()) open.resize(open.size() * 2);
    const unsigned char* end = ReplayFile::putQuery(open.data() + used, kind, first, second, answer);
    used = static_cast<std::size_t>(end - open.data());
}

// The title asks for all 101 keys every pass: their two bytes are written directly.
bool RecordingDevices::isKeyPressed(int key) const {
    const bool down = devices.isKeyPressed(key);
    // The cast turns a negative key into a large number, which goes to note() along with keys from
    // 0x80 up, a full buffer and queries before the first pass. The two bytes must stay as
    // putQuery would write them: the same query can take either path, and passes are compared byte
    // by byte.
    if (static_cast<unsigned>(key) < 0x80 && used + 2 <= open.size() && passes > 0) {
        open[used] = static_cast<unsigned char>(ReplayQuery::Key | (down ? 0x08 : 0));
        open[used + 1] = static_cast<unsigned char>(key);
        used += 2;
    } else {
        note(ReplayQuery::Key, static_cast<std::uint32_t>(key), 0, down);
    }
    return down;
}

bool RecordingDevices::isJoystickConnected(unsigned id) const {
    const bool connected = devices.isJoystickConnected(id);
    note(ReplayQuery::Connected, id, 0, connected);
    return connected;
}

unsigned RecordingDevices::getButtonCount(unsigned id) const {
    const unsigned count = devices.getButtonCount(id);
    note(ReplayQuery::ButtonCount, id, 0, count);
    return count;
}

bool RecordingDevices::isButtonPressed(unsigned id, unsigned button) const {
    const bool down = devices.isButtonPressed(id, button);
    note(ReplayQuery::Button, id, button, down);
    return down;
}

bool RecordingDevices::hasAxis(unsigned id, int axis) const {
    const bool has = devices.hasAxis(id, axis);
    note(ReplayQuery::HasAxis, id, static_cast<std::uint32_t>(axis), has);
    return has;
}

float RecordingDevices::getAxisPosition(unsigned id, int axis) const {
    const float position = devices.getAxisPosition(id, axis);
    std::uint32_t bits = 0;
    // The float is kept as its exact bit pattern, so no rounding can alter the recorded answer.
    std::memcpy(&bits, &position, sizeof bits);
    note(ReplayQuery::Axis, id, static_cast<std::uint32_t>(axis), bits);
    return position;
}

std::string RecordingDevices::encode(const Game& game) const {
    const std::uint64_t digest = GameDigest::of(game);
    if (passes == 0) return encodeWith({}, {}, digest);

    // The open pass is added to copies: encoding does not close it.
    std::vector<std::string> allKinds = kinds;
    std::vector<ReplayRun> allRuns = runs;
    const std::string last(reinterpret_cast<const char*>(open.data()), used);
    if (!allRuns.empty() && allKinds[allRuns.back().kind] == last) {
        ++allRuns.back().count;
    } else {
        // The number is looked up in kinds but holds for the copy too, which still has the same
        // size here.
        const std::uint32_t kind = kindOfOpenPass();
        if (kind == allKinds.size()) allKinds.push_back(last);
        allRuns.push_back(ReplayRun{kind, 1});
    }
    return encodeWith(allKinds, allRuns, digest);
}

void RecordingDevices::passesSince(std::uint64_t fromPass, std::uint32_t knownKinds,
                                 std::vector<std::string>& newKinds,
                                 std::vector<ReplayRun>& tailRuns) const {
    newKinds.clear();
    tailRuns.clear();
    if (passes <= fromPass) return;
    for (std::size_t k = knownKinds; k < kinds.size(); ++k) newKinds.push_back(kinds[k]);
    // The open pass is not in the runs yet; it is the last pass.
    const std::uint32_t openKind = kindOfOpenPass();
    if (openKind == kinds.size() && openKind >= knownKinds)
        newKinds.emplace_back(reinterpret_cast<const char*>(open.data()), used);
    tailRuns.push_back(ReplayRun{openKind, 1});
    // One pass is already counted as the open one. The early return above keeps this subtraction
    // from wrapping.
    std::uint64_t left = passes - fromPass - 1;
    // Walks from the newest run back and cuts the oldest one needed. With runs of 50 of kind 0 and
    // 30 of kind 1, an open pass of kind 1 and fromPass 40, 40 passes are left: the tail becomes
    // 31 of kind 1 and 10 of kind 0, then is reversed.
    for (auto run = runs.rbegin(); run != runs.rend() && left > 0; ++run) {
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(run->count, left));
        if (tailRuns.back().kind == run->kind)
            tailRuns.back().count += count;
        else
            tailRuns.push_back(ReplayRun{run->kind, count});
        left -= count;
    }
    std::reverse(tailRuns.begin(), tailRuns.end());
}

std::string RecordingDevices::encodeWith(const std::vector<std::string>& passKinds,
                                       const std::vector<ReplayRun>& passRuns,
                                       std::uint64_t digest) const {
    return ReplayFile::encode(ReplayFile::gameVersion(), ReplayFile::kRulesVersion, speed,
                              seedValue, passKinds, passRuns, digest, false, {}, takeoverMark);
}
