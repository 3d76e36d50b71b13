/*
 * Turns the recorder's passes into checksummed chunks appended to a locked file, and reads such a
 * file back as far as its chunks hold together. After a successful start, each pass may trigger a
 * chunk, and a flush writes what is pending; both go through the same chunk builder, which works
 * from counters of what the file already holds. Those counters advance only after a complete
 * write. A second thread shares just the descriptor and the two flags under the mutex, and does
 * nothing but flush to disk. Reading checks the header first, then accepts each chunk only if it
 * continues exactly where the previous one stopped.
 */
#include "RecordingJournal.h"

#include "Bytes.h"
#include "Console.h"
#include "GameDigest.h"
#include "Platform.h"
#include "RecordingDevices.h"
#include "UserFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// There is no terminating zero, so the length is always passed along with the array.
constexpr char kMagic[8] = {'Q', 'M', 'R', 'E', 'C', 'O', 'R', 'D'};
constexpr std::uint16_t kFormat = 1;
// A session taken over from a replay: its header names the takeover, and its
// first chunk holds every pass taken over.
constexpr std::uint16_t kFormatTakenOver = 2;
// A chunk's size field, then its checksum after the payload.
constexpr std::size_t kChunkFrame = 4 + 8;
// No chunk the game writes comes near this; a larger size is damage. The
// first chunk of a taken-over session holds a whole replay's worth of passes,
// and may be as large as a replay.
constexpr std::uint64_t kMaxChunkBytes = 1u << 20;
constexpr std::uint8_t kSessionOver = 1;

using Bytes::putLittle;
using Bytes::putVarint;

std::string header(const std::string& version, std::uint16_t rules, std::uint8_t speed,
                   std::uint32_t seed, const ReplayTakeover& takeover) {
    std::string out(kMagic, sizeof kMagic);
    putLittle(out, takeover.pass > 0 ? kFormatTakenOver : kFormat, 2);
    // The length takes one byte, so the version must not exceed 255 characters. A version of 5
    // characters gives a header of 31 bytes when nothing was taken over: 23 of fields and 8 of
    // checksum.
    out.push_back(static_cast<char>(version.size()));
    out += version;
    putLittle(out, rules, 2);
    out.push_back(static_cast<char>(speed));
    putLittle(out, seed, 4);
    if (takeover.pass > 0) ReplayFile::putTakeover(out, takeover);
    putLittle(out, ReplayFile::fnv1a(out.data(), out.size()), 8);
    return out;
}

}  // namespace

RecordingJournal::RecordingJournal(const RecordingDevices& recorder, const Game& game,
                                   const ReplayReport& report)
    : recorder(recorder), game(game), report(report) {}

// Passes not yet in a chunk are not written here; flush() has to be called before.
RecordingJournal::~RecordingJournal() {
    if (syncer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(syncMutex);
            // Set under the mutex, so that the thread cannot check the flag, miss the notification
            // and then sleep for good.
            stopping = true;
        }
        syncWanted.notify_one();
        // The thread must have ended before the descriptor it flushes is closed.
        syncer.join();
    }
    if (fd >= 0) ::close(fd);
}

// The file is made under a name no reader looks at, locked, given its header
// (and a taken-over session the passes it took over) and only then renamed
// into place: a reader never finds it unlocked, nor without those passes.
bool RecordingJournal::start(const std::string& path, std::string& error) {
    std::string temporary;
    fd = UserFiles::makeTemporary(path, temporary);
    if (fd < 0) {
        error = "cannot write in the folder of " + Platform::shownPath(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string bytes = header(ReplayFile::gameVersion(), ReplayFile::kRulesVersion,
                               recorder.speedPercent(), recorder.seed(), recorder.takeover());
    std::uint32_t takenKinds = 0;
    // The counters are still zero here, so this chunk reaches back to the first pass.
    if (recorder.takeover().pass > 0) bytes += nextChunk(false, takenKinds);
    Platform::readableByAll(fd);
    // The order matters: the lock and the flushed contents come before the rename, and a failure
    // at one step skips the rest.
    const bool made = Platform::lock(fd) && UserFiles::writeAll(fd, bytes) && Platform::flushContents(fd) &&
                      Platform::replace(temporary, path);
    if (!made) {
        // The message is made before the clean-up calls, which may change errno.
        error = "cannot write " + Platform::shownPath(path) + ": " + std::strerror(errno);
        Platform::remove(temporary);
        ::close(fd);
        // Makes writing() false and keeps the destructor from closing the descriptor again.
        fd = -1;
        return false;
    }
    // The rename is a change to the folder, which needs its own flush to survive a power cut.
    UserFiles::flushFolderOf(path);
    filePath = path;
    goodSize = bytes.size();
    // The counters move only now that the first chunk is in place; the next chunk then starts
    // after the passes taken over.
    if (recorder.takeover().pass > 0) {
        chunkedPasses = recorder.passCount();
        chunkedKinds = takenKinds;
    }
    // Started last, so a joinable thread means that start() succeeded. It may succeed only once
    // per journal: assigning over a running std::thread ends the program.
    syncer = std::thread(&RecordingJournal::syncLoop, this);
    return true;
}

void RecordingJournal::afterPass() {
    // With 120 passes written, pass 179 still returns here and pass 180 writes a chunk.
    if (!writing() || recorder.passCount() - chunkedPasses < kChunkPasses) return;
    if (!writeChunk(false)) return;
    // Three chunks of 60 passes make one request to the disk about every 180 passes.
    if (++chunksSinceSync < kSyncChunks) return;
    chunksSinceSync = 0;
    {
        std::lock_guard<std::mutex> lock(syncMutex);
        syncPending = true;
    }
    syncWanted.notify_one();
}

bool RecordingJournal::flush(bool sessionOver) {
    if (!writing()) return false;
    // The session's end is written even with no pass pending, as a chunk without runs that only
    // carries the flag. Otherwise, with nothing pending, only the disk flush below is done.
    if ((recorder.passCount() > chunkedPasses || sessionOver) && !writeChunk(sessionOver)) return false;
    chunksSinceSync = 0;
    if (!Platform::flushContents(fd)) {
        giveUp(std::strerror(errno));
        return false;
    }
    return true;
}

void RecordingJournal::discard() {
    // The path is set only by a successful start(), so there is nothing to delete before. The
    // descriptor and the thread are left to the destructor.
    if (filePath.empty()) return;
    Platform::remove(filePath);
    UserFiles::flushFolderOf(filePath);
}

bool RecordingJournal::writeChunk(bool sessionOver) {
    std::uint32_t newKinds = 0;
    const std::string chunk = nextChunk(sessionOver, newKinds);
    if (!UserFiles::writeAll(fd, chunk)) {
        giveUp(std::strerror(errno));
        return false;
    }
    // Reached only after the whole chunk was written, so these counters describe what the file
    // holds. Moving them earlier would leave a gap that makes a reader refuse the following chunk.
    goodSize += chunk.size();
    chunkedPasses = recorder.passCount();
    chunkedKinds += newKinds;
    chunkedFacts = report.facts().size();
    return true;
}

// first pass, first kind, new kinds, runs, digest, facts, flags. A taken-over
// session's chunks carry no facts: the records count none of its runs, and
// its report need not number its passes from the replay's first.
std::string RecordingJournal::nextChunk(bool sessionOver, std::uint32_t& newKindCount) const {
    std::vector<std::string> newKinds;
    std::vector<ReplayRun> runs;
    recorder.passesSince(chunkedPasses, chunkedKinds, newKinds, runs);
    newKindCount = static_cast<std::uint32_t>(newKinds.size());
    std::string payload;
    // These two numbers let the reader see that the chunk follows directly on the one before.
    putVarint(payload, chunkedPasses);
    putVarint(payload, chunkedKinds);
    ReplayFile::putPasses(payload, newKinds, runs);
    // The digest is of the game as it is now, so the chunk must be built after the last pass's
    // update and before anything else changes the game.
    putLittle(payload, GameDigest::of(game), 8);
    const std::vector<ReplayReport::Fact>& facts = report.facts();
    // Starting at the end of the list makes the count 0 and skips the loop.
    const std::size_t factsFrom = recorder.takeover().pass > 0 ? facts.size() : chunkedFacts;
    putVarint(payload, facts.size() - factsFrom);
    for (std::size_t i = factsFrom; i < facts.size(); ++i) {
        const ReplayReport::Fact& fact = facts[i];
        payload.push_back(static_cast<char>(fact.kind));
        putVarint(payload, fact.pass);
        putVarint(payload, static_cast<std::uint32_t>(fact.wave));
        putVarint(payload, static_cast<std::uint32_t>(fact.score));
        putVarint(payload, static_cast<std::uint32_t>(fact.seconds));
    }
    payload.push_back(static_cast<char>(sessionOver ? kSessionOver : 0));

    std::string chunk;
    putLittle(chunk, payload.size(), 4);
    chunk += payload;
    // The checksum covers the size field as well as the payload, so a damaged size is caught too.
    putLittle(chunk, ReplayFile::fnv1a(chunk.data(), chunk.size()), 8);
    return chunk;
}

// A chunk half written would hide every later one from a reader: the file is
// cut back to its last whole chunk and nothing more is written.
void RecordingJournal::giveUp(const std::string& why) {
    failed = true;
    // Shortening a file does not move its offset, which would still lie past the new end; it is
    // set back to the end.
    if (Platform::truncate(fd, goodSize)) ::lseek(fd, 0, SEEK_END);
    Console::error("The run in progress is no longer written down as it goes (" + why +
                   "): it is kept when it ends or the window closes");
}

void RecordingJournal::syncLoop() {
    std::unique_lock<std::mutex> lock(syncMutex);
    for (;;) {
        // The condition is checked before sleeping, so a request made while the thread was busy is
        // not lost. Several requests made during one flush become a single further flush.
        syncWanted.wait(lock, [this] { return syncPending || stopping; });
        if (stopping) return;
        syncPending = false;
        // The mutex is free during the slow flush, so afterPass() can set its request without
        // waiting for the disk.
        lock.unlock();
        Platform::flushContents(fd);
        lock.lock();
    }
}

std::uint64_t RecordingJournal::Contents::passCount() const { return ReplayFile::passCount(runs); }

std::string RecordingJournal::Contents::replayBytes() const {
    // A closing chunk without passes adds no checkpoint, so the last one still belongs to the last
    // pass. Without any checkpoint the digest is 0.
    const std::uint64_t digest = checkpoints.empty() ? 0 : checkpoints.back().digest;
    return ReplayFile::encode(gameVersion, rulesVersion, speedPercent, seed, kinds, runs, digest,
                              !sessionOver, sessionOver ? std::vector<ReplayCheckpoint>() : checkpoints,
                              takeover);
}

namespace {

// One chunk's payload, checked against what came before it; false when it
// does not follow on from it (damaged, or out of order) or does not reach
// pass `atLeast`.
bool readChunk(Bytes::Reader in, RecordingJournal::Contents& contents, std::uint64_t passes,
               std::uint64_t atLeast, std::uint64_t& chunkPasses) {
    std::uint32_t firstPass = 0, firstKind = 0, kindCount = 0, runCount = 0, factCount = 0;
    // A kind takes at least two bytes, its size and one byte of content, so 10 bytes left allow at
    // most 5. This bounds the allocation below before a damaged count is used.
    if (!in.varint(firstPass) || firstPass != passes || !in.varint(firstKind) ||
        firstKind != contents.kinds.size() || !in.varint(kindCount) || kindCount > in.left() / 2)
        return false;
    std::vector<std::string> kinds(kindCount);
    for (std::string& kind : kinds) {
        std::uint32_t size = 0;
        ReplayPass pass;
        std::string problem;
        if (!in.varint(size) || size == 0 || !in.bytes(kind, size) ||
            !ReplayFile::decodePass(kind, pass, problem))
            return false;
    }
    const std::size_t allKinds = contents.kinds.size() + kinds.size();
    if (!in.varint(runCount) || runCount > in.left() / 2) return false;
    std::vector<ReplayRun> runs(runCount);
    chunkPasses = 0;
    // A run may use kinds from earlier chunks or from this one, but no number beyond them. The sum
    // is 64 bits wide, so 32-bit counts cannot overflow it.
    for (ReplayRun& run : runs) {
        if (!in.varint(run.kind) || !in.varint(run.count) || run.kind >= allKinds || run.count == 0)
            return false;
        chunkPasses += run.count;
    }
    // For the first chunk of a taken-over session, atLeast is the takeover pass: fewer passes
    // would leave part of the takeover out.
    if (passes + chunkPasses > ReplayFile::kMaxPasses || passes + chunkPasses < atLeast) return false;
    std::uint64_t digest = 0;
    // A fact takes at least five bytes: its kind and four numbers of one byte or more.
    if (!in.little(digest, 8) || !in.varint(factCount) || factCount > in.left() / 5) return false;
    std::vector<ReplayReport::Fact> facts(factCount);
    for (ReplayReport::Fact& fact : facts) {
        std::uint8_t kind = 0;
        std::uint32_t pass = 0, wave = 0, score = 0, seconds = 0;
        // A fact must belong to a pass of this chunk: after 120 passes, a chunk of 60 may only
        // name 121 to 180. A chunk without passes can therefore hold no facts. The upper limits
        // also keep the later casts to int in range.
        if (!in.byte(kind) || kind > ReplayReport::Fact::Victory || !in.varint(pass) ||
            pass <= passes || pass > passes + chunkPasses || !in.varint(wave) || wave > 1000 ||
            !in.varint(score) || score > 1000000000u || !in.varint(seconds) ||
            seconds > 1000000000u)
            return false;
        fact = {static_cast<ReplayReport::Fact::Kind>(kind), pass, static_cast<int>(wave),
                static_cast<int>(score), static_cast<int>(seconds)};
    }
    std::uint8_t flags = 0;
    // Unknown flag bits and bytes left over at the end both make the chunk invalid.
    if (!in.byte(flags) || (flags & ~kSessionOver) || !in.done()) return false;
    // Only the session's end may come without a pass: it marks the end of
    // passes already written.
    if (runs.empty() && !(flags & kSessionOver)) return false;

    contents.kinds.insert(contents.kinds.end(), kinds.begin(), kinds.end());
    for (const ReplayRun& run : runs) {
        // Joins a run that was split at a chunk's end: 10 passes of a kind followed by 60 of the
        // same become one run of 70.
        if (!contents.runs.empty() && contents.runs.back().kind == run.kind)
            contents.runs.back().count += run.count;
        else
            contents.runs.push_back(run);
    }
    if (chunkPasses > 0) contents.checkpoints.push_back({passes + chunkPasses, digest});
    contents.facts.insert(contents.facts.end(), facts.begin(), facts.end());
    contents.sessionOver = flags & kSessionOver;
    return true;
}

}  // namespace

bool RecordingJournal::read(const std::string& bytes, Contents& contents, std::string& error) {
    contents = Contents();
    Bytes::Reader in(bytes);
    std::string magic, version;
    std::uint64_t format = 0, rules = 0, seed = 0, checksum = 0;
    std::uint8_t versionLength = 0, speed = 0;
    if (!in.bytes(magic, sizeof kMagic) || magic != std::string(kMagic, sizeof kMagic)) {
        error = "not a Quillmarsh recording (it does not begin with \"QMRECORD\")";
        return false;
    }
    if (!in.little(format, 2) || !in.byte(versionLength) || !in.bytes(version, versionLength) ||
        !in.little(rules, 2) || !in.byte(speed) || !in.little(seed, 4)) {
        error = "the recording is truncated: it ends inside its header";
        return false;
    }
    std::uint32_t takeoverPass = 0;
    std::uint8_t sourceLength = 0;
    std::string source;
    // These fields must be read before the checksum, which lies directly behind them in this
    // format.
    if (format == kFormatTakenOver &&
        (!in.varint(takeoverPass) || !in.byte(sourceLength) || !in.bytes(source, sourceLength))) {
        error = "the recording is truncated: it ends inside its header";
        return false;
    }
    // The bytes read so far are exactly those the checksum covers; its own 8 bytes are added to
    // wholeBytes below.
    const std::size_t headerSize = static_cast<std::size_t>(
        in.position() - reinterpret_cast<const unsigned char*>(bytes.data()));
    if (!in.little(checksum, 8) || checksum != ReplayFile::fnv1a(bytes.data(), headerSize)) {
        error = "the recording is damaged: its header's checksum does not match";
        return false;
    }
    if (format != kFormat && format != kFormatTakenOver) {
        error = "a recording of format " + std::to_string(format) + "; this Quillmarsh reads formats " +
                std::to_string(kFormat) + " and " + std::to_string(kFormatTakenOver);
        return false;
    }
    if (!ReplayFile::isGameVersion(version) || !ReplayFile::isGameSpeed(speed) ||
        (format == kFormatTakenOver && (takeoverPass == 0 || !ReplayFile::isSourceName(source)))) {
        error = "the recording is damaged: its header is malformed";
        return false;
    }
    contents.gameVersion = version;
    contents.rulesVersion = static_cast<std::uint16_t>(rules);
    contents.speedPercent = speed;
    contents.seed = static_cast<std::uint32_t>(seed);
    contents.takeover.pass = takeoverPass;
    contents.takeover.source = source;

    std::uint64_t passes = 0;
    std::size_t wholeBytes = headerSize + 8;
    // Reading stops at the chunk that ends the session; anything behind it counts as dropped.
    while (!in.done() && !contents.sessionOver) {
        // Kept from before the size field, because the checksum includes those 4 bytes.
        const unsigned char* chunkStart = in.position();
        std::uint64_t size = 0, sum = 0, chunkPasses = 0;
        // A taken-over session's first chunk holds all it took over.
        const bool first = contents.chunks == 0;
        const std::uint64_t most = first && takeoverPass > 0 ? ReplayFile::kMaxFileBytes : kMaxChunkBytes;
        const std::uint64_t atLeast = first ? takeoverPass : 0;
        // Stops at a torn chunk, whose payload and checksum are not all there. This also
        // guarantees the 8 bytes of the checksum read below.
        if (!in.little(size, 4) || size > most || in.left() < size + 8) break;
        Bytes::Reader payload = in.take(static_cast<std::size_t>(size));
        in.little(sum, 8);
        if (sum != ReplayFile::fnv1a(chunkStart, static_cast<std::size_t>(4 + size))) break;
        if (!readChunk(payload, contents, passes, atLeast, chunkPasses)) break;
        passes += chunkPasses;
        ++contents.chunks;
        // A payload of 200 bytes adds 212: 4 of size, the payload and 8 of checksum.
        wholeBytes += static_cast<std::size_t>(kChunkFrame + size);
    }
    contents.droppedBytes = bytes.size() - wholeBytes;
    // A sound header is enough for success, even with no whole chunk after it, so a caller has to
    // look at contents for passes.
    return true;
}
