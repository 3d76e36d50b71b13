#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The replay file: the seed the Game was built from, every answer the devices
// gave, pass by pass, and a digest of the game at the end. The layout is
// described byte by byte in docs/replays.md.

/// One device query of a pass: which one, its arguments and the answer given.
struct ReplayQuery {
    enum Kind : std::uint8_t { Key, Connected, ButtonCount, Button, HasAxis, Axis };
    static constexpr int kindCount = 6;

    Kind kind = Key;
    std::uint32_t first = 0;   ///< the key (as its 32-bit pattern), or the gamepad
    std::uint32_t second = 0;  ///< the button or the axis; 0 for the other kinds
    std::uint32_t answer = 0;  ///< 0 or 1, the button count, or the axis position's float bits

    /// Same query asked (kind and arguments), whatever the answer.
    bool asks(const ReplayQuery& other) const {
        return kind == other.kind && first == other.first && second == other.second;
    }
    bool operator==(const ReplayQuery& other) const { return asks(other) && answer == other.answer; }
};

/// One kind of pass: whether the game updated, and the queries asked, in order.
struct ReplayPass {
    bool updates = true;
    std::vector<ReplayQuery> queries;

    bool operator==(const ReplayPass& other) const {
        return updates == other.updates && queries == other.queries;
    }
};

/// `count` consecutive passes, each equal to pass kind `kind`.
struct ReplayRun {
    std::uint32_t kind = 0;
    std::uint32_t count = 0;
};

/// The game's digest after pass `pass`, kept where a recording was cut into
/// chunks, so that an interrupted replay can be checked along the way.
struct ReplayCheckpoint {
    std::uint64_t pass = 0;
    std::uint64_t digest = 0;

    bool operator==(const ReplayCheckpoint& other) const {
        return pass == other.pass && digest == other.digest;
    }
};

/// Where a replay was taken over: the player pressed Enter while watching
/// another replay and played on from that pass. Its first `pass` passes are
/// the other replay's.
struct ReplayTakeover {
    std::uint64_t pass = 0;  ///< the last pass played from the other replay; 0: not taken over
    std::string source;      ///< the other replay's file name, without its folder

    bool operator==(const ReplayTakeover& other) const {
        return pass == other.pass && source == other.source;
    }
};

namespace ReplayFile {

/// The version of the game's rules: what a pass does with the answers it is
/// given. A replay plays only under the rules it was recorded under, whatever
/// the release number. Raise it with any change that makes a committed replay
/// (tests/replays/) stop verifying: those replays are the tripwire.
constexpr std::uint16_t kRulesVersion = 1;

}  // namespace ReplayFile

/// A decoded replay.
struct ReplayData {
    std::string gameVersion;
    std::uint16_t rulesVersion = ReplayFile::kRulesVersion;
    std::uint8_t speedPercent = 100;  ///< the game speed it was played at, 50..100 by tens
    std::uint32_t seed = 0;
    std::vector<ReplayPass> kinds;  ///< the distinct passes, each once
    std::vector<ReplayRun> runs;    ///< the session, as runs of those passes
    std::uint64_t digest = 0;       ///< GameDigest of the game after the last pass
    /// The session was cut short (a crash, a kill, a power cut) and this was
    /// recovered from its recording up to the last whole chunk.
    bool interrupted = false;
    /// The digests at the chunk ends of an interrupted session, by pass.
    std::vector<ReplayCheckpoint> checkpoints;
    /// Where the session was taken over from another replay; pass 0 when it
    /// was played from its first pass. A taken-over run counts in no record.
    ReplayTakeover takeover;

    /// Was the session taken over from another replay?
    bool takenOver() const { return takeover.pass > 0; }

    /// Number of passes the runs add up to.
    std::uint64_t passCount() const;
};

namespace ReplayFile {

/// The first eight bytes of every replay.
constexpr char kMagic[8] = {'Q', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
/// The newest layout this program writes; it reads this one and the ones
/// before. Format 3 is format 2 with an interruption mark and checkpoints
/// after the digest; format 4 is format 3 with the takeover after them. Each
/// replay is written in the oldest format that holds it, so one that is
/// neither taken over nor interrupted is still format 2, which earlier
/// releases read.
constexpr std::uint16_t kFormatVersion = 4;
/// The layout of a taken-over replay.
constexpr std::uint16_t kFormatTakenOver = 4;
/// The layout of an interrupted replay that is not taken over.
constexpr std::uint16_t kFormatInterrupted = 3;
/// The layout of a replay that is not interrupted.
constexpr std::uint16_t kFormatUninterrupted = 2;
/// The rules version of every format-1 file: only Quillmarsh 1.0.0 wrote them.
constexpr std::uint16_t kFormatOneRules = 1;
/// The release that wrote format 1.
constexpr const char* kFormatOneGameVersion = "1.0.0";
/// Longest game version string a file may carry.
constexpr std::size_t kMaxVersionLength = 32;
/// Longest name of the replay a taken-over one names (a file name's limit).
constexpr std::size_t kMaxSourceLength = 255;
/// Most passes a replay may hold (about 19 days at 60 passes a second).
constexpr std::uint64_t kMaxPasses = 100000000;
/// Largest file load() reads.
constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
/// Most bytes one encoded query takes.
constexpr std::size_t kMaxQueryBytes = 16;

/// The version of this game, written into every replay it records.
const char* gameVersion();

/// The file extension of replays, with its dot.
constexpr const char* kExtension = ".qmreplay";

/// Writes one query of a pass's bytes at `out`; returns the end of what was written.
inline unsigned char* putQuery(unsigned char* out, ReplayQuery::Kind kind, std::uint32_t first,
                               std::uint32_t second, std::uint32_t answer) {
    auto varint = [&out](std::uint32_t value) {
        while (value >= 0x80) {
            *out++ = static_cast<unsigned char>(value | 0x80);
            value >>= 7;
        }
        *out++ = static_cast<unsigned char>(value);
    };
    const bool yesNo = kind == ReplayQuery::Key || kind == ReplayQuery::Connected ||
                       kind == ReplayQuery::Button || kind == ReplayQuery::HasAxis;
    *out++ = static_cast<unsigned char>(kind | (yesNo && answer ? 0x08 : 0));
    varint(first);
    if (kind == ReplayQuery::ButtonCount) varint(answer);
    if (kind == ReplayQuery::Button || kind == ReplayQuery::HasAxis || kind == ReplayQuery::Axis)
        varint(second);
    if (kind == ReplayQuery::Axis) {
        for (int shift = 0; shift < 32; shift += 8)
            *out++ = static_cast<unsigned char>(answer >> shift);
    }
    return out;
}

/// The bytes of one pass kind: its flags byte, then its queries.
std::string encodePass(const ReplayPass& pass);

/// Is `version` a game version a file may name (1 to kMaxVersionLength
/// printable characters, no spaces)?
bool isGameVersion(const std::string& version);

/// Is `name` a replay's name a takeover may carry (1 to kMaxSourceLength
/// bytes, no control character, no '/', not "." or "..")? Bytes above 127
/// are allowed: a file name may be UTF-8.
bool isSourceName(const std::string& name);

/// `fileName` made into a name a takeover may carry: the folder before it
/// dropped, control characters made '?', cut to kMaxSourceLength bytes.
std::string sourceNameOf(const std::string& fileName);

/// Does the file at `path` begin as a taken-over replay does (its header
/// names format 4)? Reads its first bytes only; a file that cannot be read
/// is not.
bool isTakenOver(const std::string& path);

/// Passes that `runs` add up to.
std::uint64_t passCount(const std::vector<ReplayRun>& runs);

/// Is `percent` a game speed a replay may carry (50 to 100 in steps of 10)?
inline bool isGameSpeed(unsigned percent) {
    return percent >= 50 && percent <= 100 && percent % 10 == 0;
}

/// Appends pass kinds already in their bytes and runs of them, each list
/// counted: the passes' part of a replay's payload and of a recording's chunk.
void putPasses(std::string& out, const std::vector<std::string>& passKinds,
               const std::vector<ReplayRun>& runs);
/// Appends the takeover, its pass then its source's name counted in a byte:
/// the end of a format-4 payload and of a taken-over recording's header.
void putTakeover(std::string& out, const ReplayTakeover& takeover);

/// The whole file, from pass kinds already in their bytes (encodePass). With
/// a takeover it is written in format 4, else with `interrupted` or any
/// checkpoint in format 3, else in format 2.
std::string encode(const std::string& gameVersion, std::uint16_t rulesVersion,
                   std::uint8_t speedPercent, std::uint32_t seed,
                   const std::vector<std::string>& passKinds, const std::vector<ReplayRun>& runs,
                   std::uint64_t digest, bool interrupted = false,
                   const std::vector<ReplayCheckpoint>& checkpoints = {},
                   const ReplayTakeover& takeover = {});
/// The whole file of `data`.
std::string encode(const ReplayData& data);

/// Reads one pass kind's bytes (encodePass). False with what is wrong in
/// `problem` when they are not a pass.
bool decodePass(const std::string& bytes, ReplayPass& pass, std::string& problem);

/// Reads a whole file's bytes. False with one sentence in `error` when they
/// are not a replay this game can play.
bool decode(const std::string& bytes, ReplayData& data, std::string& error);

/// Reads and decodes the file at `path`; the error names the file.
bool load(const std::string& path, ReplayData& data, std::string& error);

/// How a query reads in messages, e.g. "isButtonPressed(0, 3)".
std::string describe(const ReplayQuery& query);

/// FNV-1a, 64 bits, continuing from `hash`.
inline std::uint64_t fnv1a(const void* bytes, std::size_t size,
                           std::uint64_t hash = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace ReplayFile
