// The replay file's decoder against files that are not what they should be:
// each gets one clear message, and none crashes, hangs or allocates beyond
// what its bytes justify (the sanitizer build runs these too).

#include "ReplayFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

// A small replay: two pass kinds, every query kind, three runs.
ReplayData sample() {
    ReplayData data;
    data.gameVersion = ReplayFile::gameVersion();
    // rulesVersion and speedPercent are not set here, so the sample carries the values a
    // ReplayData starts with; the round trip below expects those to be the current rules and 100
    // %.
    data.seed = 12345;
    ReplayPass title;
    // The last key uses all 32 bits, so a decoder that kept fewer would return another key.
    title.queries = {{ReplayQuery::Connected, 0, 0, 1},   {ReplayQuery::ButtonCount, 0, 0, 4},
                     {ReplayQuery::Button, 0, 3, 1},      {ReplayQuery::Key, 100, 0, 0},
                     {ReplayQuery::HasAxis, 0, 7, 1},     {ReplayQuery::Axis, 0, 1, 0x42c80000u},
                     {ReplayQuery::Key, 0xffffffffu, 0, 1}};
    ReplayPass unfocused;
    // The second kind asks nothing at all, so a pass of no queries has to survive the file as
    // well.
    unfocused.updates = false;
    data.kinds = {title, unfocused};
    // Each run is a kind and how often it repeats: 3 + 70000 + 1 = 70004 passes, the total that
    // many messages below name. Kind 0 is used twice but stored once, and 70000 is too large for a
    // varint of one or two bytes.
    data.runs = {{0, 3}, {1, 70000}, {0, 1}};
    // Its eight bytes all differ, so a slip in their order would show.
    data.digest = 0x0123456789abcdefull;
    return data;
}

// Offsets in sample()'s file: the header is magic (8), format (2), version
// length (1), version, rules version (2), game speed (1), payload length (4).
std::size_t versionEnd() { return 8 + 2 + 1 + std::string(ReplayFile::gameVersion()).size(); }
// The 3 is the rules version and the speed, the 4 the payload's length. The length field therefore
// starts at payloadStart() - 4, where several cases below overwrite it.
std::size_t payloadStart() { return versionEnd() + 3 + 4; }

// Writes the low byte first, over bytes that must already be there: 300 in two bytes becomes 0x2c,
// 0x01.
void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Recomputes the checksum after an edit, so that the decoder looks past it.
std::string resealed(std::string bytes) {
    // The last eight bytes are taken to be the checksum and are overwritten; it covers everything
    // before them, the header included. A caller that builds a file by hand must append eight
    // bytes first, or the end of its payload would be lost.
    const std::size_t body = bytes.size() - 8;
    putLittle(bytes, body, ReplayFile::fnv1a(bytes.data(), body), 8);
    return bytes;
}

// A file of the right header and checksum around `payload`.
std::string withPayload(const std::string& payload) {
    // Keeps the sample's header up to the length field, then adds the new payload's real length.
    // The eight zero bytes at the end only make room for the checksum.
    std::string bytes = ReplayFile::encode(sample());
    bytes = bytes.substr(0, payloadStart() - 4);
    std::string size(4, '\0');
    putLittle(size, 0, payload.size(), 4);
    return resealed(bytes + size + payload + std::string(8, '\0'));
}

// `data` as format 1 wrote it: no rules version or game speed in the header.
std::string inFormatOne(const ReplayData& data) {
    std::string bytes = ReplayFile::encode(data);
    // Counted from data's own version, not with versionEnd(), which holds only for the version of
    // this build.
    const std::size_t rulesAt = 8 + 2 + 1 + data.gameVersion.size();
    // Takes out the two bytes of the rules version and the one of the speed. The payload's length
    // stays right, as it does not count the header.
    bytes.erase(rulesAt, 3);
    // The format sits before the version, so its place is the same in each file.
    putLittle(bytes, 8, 1, 2);
    return resealed(bytes);
}

// Seven bits to a byte, the lowest first, with the high bit set while more follow. 300 gives 0xac,
// 0x02; 0xfffffff0 takes five bytes, so a few bytes can claim a very large count.
std::string varint(std::uint32_t v) {
    std::string out;
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
    return out;
}

TEST(ReplayFile, EncodesAndDecodesEveryQueryKindAndRun) {
    const ReplayData data = sample();
    const std::string bytes = ReplayFile::encode(data);
    ReplayData back;
    std::string error;
    ASSERT_TRUE(ReplayFile::decode(bytes, back, error)) << error;
    EXPECT_EQ(back.gameVersion, data.gameVersion);
    // The sample names neither rules nor speed, so these two lines check what encode() writes by
    // default.
    EXPECT_EQ(back.rulesVersion, ReplayFile::kRulesVersion);
    EXPECT_EQ(back.speedPercent, 100);
    EXPECT_EQ(back.seed, data.seed);
    EXPECT_EQ(back.digest, data.digest);
    EXPECT_EQ(back.kinds, data.kinds);
    // An ASSERT, since the loop below indexes both lists by data's length.
    ASSERT_EQ(back.runs.size(), data.runs.size());
    for (std::size_t i = 0; i < data.runs.size(); ++i) {
        EXPECT_EQ(back.runs[i].kind, data.runs[i].kind);
        EXPECT_EQ(back.runs[i].count, data.runs[i].count);
    }
    EXPECT_EQ(back.passCount(), 70004u);
    EXPECT_EQ(bytes.compare(0, 8, "QMREPLAY"), 0);
}

// A replay plays under the rules it was recorded under: another release of
// the same rules plays it, at the game speed it names; files of format 1 (all
// from release 1.0.0) play as rules version 1 at full speed.
TEST(ReplayFile, ReadsTheRulesAndSpeedOfEveryFormat) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string gameVersion;
        int speed;
    };
    ReplayData laterRelease = sample();
    // Only the release differs; the rules version is still this build's, and that is what decides
    // whether the replay can be played.
    laterRelease.gameVersion = "1.4.0";
    laterRelease.speedPercent = 70;
    ReplayData formatOne = sample();
    formatOne.gameVersion = "1.0.0";
    formatOne.speedPercent = 70;  // not in the file: format 1 has no game speed
    ReplayData interrupted = sample();
    interrupted.interrupted = true;
    // The last checkpoint lies on pass 70004, the last one there is, which is still allowed; 70005
    // is refused among the bad files below.
    interrupted.checkpoints = {{60, 1}, {120, 0xfedcba9876543210ull}, {70004, sample().digest}};
    const Case cases[] = {
        {"later release, same rules, 70 %", ReplayFile::encode(laterRelease), "1.4.0", 70},
        {"format 1", inFormatOne(formatOne), "1.0.0", 100},
        {"format 3, interrupted", ReplayFile::encode(interrupted), ReplayFile::gameVersion(), 100},
    };
    for (const Case& c : cases) {
        ReplayData back;
        std::string error;
        ASSERT_TRUE(ReplayFile::decode(c.bytes, back, error)) << c.name << ": " << error;
        EXPECT_EQ(back.gameVersion, c.gameVersion) << c.name;
        EXPECT_EQ(back.rulesVersion, ReplayFile::kRulesVersion) << c.name;
        EXPECT_EQ(back.speedPercent, c.speed) << c.name;
        EXPECT_EQ(back.kinds, sample().kinds) << c.name;
        EXPECT_EQ(back.digest, sample().digest) << c.name;
        // A case does not say whether it is interrupted, so it is recognised by its bytes, which
        // requires encode() to give the same bytes for the same data.
        const bool isInterrupted = c.bytes == ReplayFile::encode(interrupted);
        EXPECT_EQ(back.interrupted, isInterrupted) << c.name;
        EXPECT_EQ(back.checkpoints, isInterrupted ? interrupted.checkpoints
                                                  : std::vector<ReplayCheckpoint>()) << c.name;
        // Only an interrupted replay needs format 3; the others stay readable by format-2 readers.
        EXPECT_EQ(static_cast<int>(c.bytes[8]), isInterrupted ? 3 : c.gameVersion == "1.0.0" ? 1 : 2) << c.name;
    }
}

// A taken-over replay, interrupted or not, keeps its mark through the file,
// in format 4; any name a file may have is kept, and the recorder makes a
// name it is given into one.
TEST(ReplayFile, KeepsWhereAReplayWasTakenOverInFormatFour) {
    ReplayData interrupted = sample();
    interrupted.interrupted = true;
    interrupted.checkpoints = {{60, 1}, {70004, sample().digest}};
    // Passes 1 and 70004 are the two ends of the range allowed; 0 and 70005 are among the bad
    // files. The name beginning with a two-byte letter is split into two literals because b and e
    // are hex digits and would otherwise be read as part of the escape before them. The last name
    // is as long as a name may be.
    const std::pair<ReplayData, ReplayTakeover> cases[] = {
        {sample(), {1, "2026-12-15_17-30-05.qmreplay"}},
        {sample(), {70004, "my best run.qmreplay"}},
        {interrupted, {28000, "\xc3\xbc" "ber.qmreplay"}},
        {interrupted, {70003, std::string(ReplayFile::kMaxSourceLength, 'a')}},
    };
    for (const auto& [original, takeover] : cases) {
        SCOPED_TRACE(takeover.source);
        ReplayData data = original;
        data.takeover = takeover;
        const std::string bytes = ReplayFile::encode(data);
        // The format's low byte. The takeover decides it alone: an interrupted replay that was
        // taken over is written in format 4, not 3.
        EXPECT_EQ(bytes[8], 4);
        ReplayData back;
        std::string error;
        ASSERT_TRUE(ReplayFile::decode(bytes, back, error)) << error;
        EXPECT_TRUE(back.takenOver());
        EXPECT_EQ(back.takeover, takeover);
        EXPECT_EQ(back.interrupted, data.interrupted);
        EXPECT_EQ(back.checkpoints, data.checkpoints);
        EXPECT_EQ(back.kinds, data.kinds);
        EXPECT_EQ(back.passCount(), data.passCount());
    }

    // The folders go first, then each character a name may not hold becomes "?", and the length is
    // cut to the limit. "replays/.." is left with "..", which names a folder and not a file, so it
    // becomes "?" just as an empty name does.
    const std::pair<std::string, std::string> names[] = {
        {"/home/someone/replays/2026-12-15_17-30-05.qmreplay", "2026-12-15_17-30-05.qmreplay"},
        {"tab\there.qmreplay", "tab?here.qmreplay"},
        {std::string(300, 'b'), std::string(ReplayFile::kMaxSourceLength, 'b')},
        {"replays/..", "?"},
        {"", "?"},
    };
    for (const auto& [given, kept] : names) {
        EXPECT_EQ(ReplayFile::sourceNameOf(given), kept);
        // Ties the two functions together: what sourceNameOf() returns, the lone "?" included,
        // must be a name that the decoder accepts when the replay is read back.
        EXPECT_TRUE(ReplayFile::isSourceName(ReplayFile::sourceNameOf(given)));
    }
}

// One damaged file and what must be said about it. The bytes come from a function, so each file is
// built only when its own test runs, while the message is put together with the table.
struct BadFile {
    const char* name;
    std::function<std::string()> bytes;
    std::string message;  // a part of the error the decoder must give
};

// Worked out and not written as a number, because the size changes with the length of the game's
// version.
std::size_t sampleSize() { return ReplayFile::encode(sample()).size(); }
// Stands before kBadFiles, whose messages use it: the two are initialised in the order they are
// written here.
const std::string kOurs = ReplayFile::gameVersion();

// A version of another length moves what follows it, so versionEnd() and payloadStart() do not fit
// such a file. The format at offset 8 comes before the version and can still be edited.
std::string withVersion(const char* version) {
    ReplayData data = sample();
    data.gameVersion = version;
    return ReplayFile::encode(data);
}

// sample() taken over at `pass` from `source`, whatever they are.
std::string takenOver(std::uint64_t pass, const std::string& source) {
    // Relies on encode() writing the mark as it is given, without checking it, so that the refusal
    // is left to decode().
    ReplayData data = sample();
    data.takeover = {pass, source};
    return ReplayFile::encode(data);
}

// A byte of the takeover mark changed: `fromEnd` bytes before the checksum.
std::string withTakeoverByte(std::size_t fromEnd, char value) {
    // Counted back from the checksum, the mark is the name's ten bytes (1 to 10), its length (11)
    // and the pass (12). Pass 1 is chosen because it fits in one byte, and another name would move
    // the last two. The result is resealed, so that the mark is what gets refused.
    std::string bytes = takenOver(1, "a.qmreplay");
    bytes[bytes.size() - 8 - fromEnd] = value;
    return resealed(bytes);
}

// The cases follow the file from front to back: magic and header, sizes, payload, then the
// interruption and takeover marks. A file whose edit must be found beyond the checksum is
// resealed; one left unsealed shows that the fault is reported before the checksum or by it.
const BadFile kBadFiles[] = {
    {"Empty", [] { return std::string(); }, "the file is empty"},
    {"RandomBytes",
     [] {
         // A fixed seed, so the same 4096 bytes come out on each run and a failure can be
         // repeated.
         std::mt19937 noise(5);
         std::string bytes(4096, '\0');
         for (char& c : bytes) c = static_cast<char>(noise());
         return bytes;
     },
     "not a Quillmarsh replay"},
    {"TextFile", [] { return std::string("QMREPLAX and more text\n"); }, "not a Quillmarsh replay"},
    {"CutInTheMagic", [] { return std::string("QMREP"); }, "truncated: it ends inside its header"},
    {"CutInTheVersion", [] { return ReplayFile::encode(sample()).substr(0, 13); },
     "truncated: it ends inside its header"},
    {"CutInThePayload",
     [] {
         // Cut within the payload, after the length field, so the decoder can say how many bytes
         // there should be.
         const std::string full = ReplayFile::encode(sample());
         return full.substr(0, full.size() / 2);
     },
     "truncated: " + std::to_string(sampleSize() / 2) + " of its " + std::to_string(sampleSize()) +
         " bytes are there"},
    {"CutBeforeTheChecksum",
     [] {
         // The payload is complete here; the eight bytes missing are the checksum, which the
         // expected size has to include.
         const std::string full = ReplayFile::encode(sample());
         return full.substr(0, full.size() - 8);
     },
     "truncated: " + std::to_string(sampleSize() - 8) + " of its " +
         std::to_string(sampleSize()) + " bytes are there"},
    {"BytesAfterTheEnd", [] { return ReplayFile::encode(sample()) + "xyz"; },
     "damaged: 3 bytes follow its end"},
    {"FlippedBit",
     [] {
         std::string bytes = ReplayFile::encode(sample());
         // Twenty bytes into the payload, so the header is intact, and not resealed, so only the
         // checksum can notice the change.
         bytes[payloadStart() + 20] ^= 0x10;
         return bytes;
     },
     "damaged: its checksum does not match"},
    {"LaterFormat",
     [] {
         std::string bytes = withVersion("2.4.1");
         // One above the newest format read. The checksum no longer fits after this edit, yet the
         // message is about the format: that has to be judged first, as a later format might be
         // laid out differently.
         putLittle(bytes, 8, 5, 2);
         return bytes;
     },
     "written by Quillmarsh 2.4.1 in replay format 5; Quillmarsh " + kOurs +
         " reads replay formats 1 to 4"},
    {"OtherRulesVersion",
     [] {
         // The file is intact and its format is known; only the rules are one version ahead, so
         // the message names both versions of the rules.
         ReplayData data = sample();
         data.gameVersion = "2.0.0";
         data.rulesVersion = ReplayFile::kRulesVersion + 1;
         return ReplayFile::encode(data);
     },
     "recorded by Quillmarsh 2.0.0 under rules version " +
         std::to_string(ReplayFile::kRulesVersion + 1) + "; this is Quillmarsh " + kOurs +
         ", which plays rules version " + std::to_string(ReplayFile::kRulesVersion)},
    {"FormatOneOfAnotherRelease",
     [] {
         // Format 1 carries no rules version, so the rules follow from the release alone, and
         // 0.9.2 is not the one they are known for.
         ReplayData data = sample();
         data.gameVersion = "0.9.2";
         return inFormatOne(data);
     },
     "recorded by Quillmarsh 0.9.2, whose rules this Quillmarsh " + kOurs + " does not know"},
    {"CutInTheRulesVersion", [] { return ReplayFile::encode(sample()).substr(0, versionEnd() + 1); },
     "truncated: it ends inside its header"},
    {"OffStepSpeed",
     [] {
         std::string bytes = ReplayFile::encode(sample());
         // The speed lies behind the two bytes of the rules version. 55 is within the range but
         // between two steps; 70 is accepted above.
         bytes[versionEnd() + 2] = 55;
         return resealed(bytes);
     },
     "damaged: its header gives a game speed of 55 %"},
    {"SpeedAboveFull",
     [] {
         std::string bytes = ReplayFile::encode(sample());
         // Resealed below, so the speed itself is refused and not the checksum.
         bytes[versionEnd() + 2] = static_cast<char>(110);
         return resealed(bytes);
     },
     "damaged: its header gives a game speed of 110 %"},
    {"NoVersion", [] { return withVersion(""); }, "damaged: its header names no game version"},
    {"HugePayloadSize",
     [] {
         std::string bytes = ReplayFile::encode(sample());
         // The length field alone is changed. The size the header then claims is beyond 32 bits,
         // which is why the expected message adds it up in 64; a sum that wrapped round would come
         // out small and hide the cut.
         putLittle(bytes, payloadStart() - 4, 0xfffffff0u, 4);
         return bytes;
     },
     "truncated: " + std::to_string(sampleSize()) + " of its " +
         std::to_string(payloadStart() + 0xfffffff0ull + 8) +
         " bytes are there"},
    {"HugeKindCount",
     [] { return withPayload(std::string(4, '\0') + varint(0xfffffff0u) + std::string(20, '\1')); },
     "claims more pass kinds than its bytes can hold"},
    {"HugePassSize",
     [] { return withPayload(std::string(4, '\0') + varint(1) + varint(4000000000u) + "\1\1"); },
     "pass kind 0 claims more bytes than are left"},
    {"HugeRunCount",
     [] {
         // One kind of a single byte, then a count of 0xfffffff0 runs with only eight bytes behind
         // it. The count has to be held against the bytes left before room is made for it.
         return withPayload(std::string(4, '\0') + varint(1) + varint(1) + "\1" +
                            varint(0xfffffff0u) + std::string(8, '\0'));
     },
     "claims more runs of passes than its bytes can hold"},
    {"RunOfAMissingKind",
     [] {
         // One kind exists, number 0, and the run asks for number 5, twice. Used unchecked, it
         // would index past the end of the kinds.
         return withPayload(std::string(4, '\0') + varint(1) + varint(1) + "\1" + varint(1) +
                            varint(5) + varint(2) + std::string(8, '\0'));
     },
     "a run names pass kind 5 of 1, 2 times"},
    {"TooManyPasses",
     [] {
         // Two runs of 4000000000 make 8000000000 passes out of a payload of 28 bytes. The bytes
         // left cannot bound this as they bound the other counts, so the total has a limit of its
         // own.
         return withPayload(std::string(4, '\0') + varint(1) + varint(1) + "\1" + varint(2) +
                            varint(0) + varint(4000000000u) + varint(0) + varint(4000000000u) +
                            std::string(8, '\0'));
     },
     "claims more than 100000000 passes"},
    {"UnknownQueryKind",
     [] { return withPayload(std::string(4, '\0') + varint(1) + varint(3) + "\1\7\1" + varint(0) + std::string(8, '\0')); },
     "in pass kind 0, query 1 is of no known kind"},
    {"QueryCutShort",
     [] { return withPayload(std::string(4, '\0') + varint(1) + varint(3) + "\1\5\x80" + varint(0) + std::string(8, '\0')); },
     "in pass kind 0, query 1 is malformed"},
    {"CheckpointBeyondTheLastPass",
     [] {
         ReplayData data = sample();
         data.interrupted = true;
         // One past the sample's 70004 passes.
         data.checkpoints = {{60, 1}, {70005, 2}};
         return ReplayFile::encode(data);
     },
     "a checkpoint is out of order or beyond its passes"},
    {"CheckpointsOutOfOrder",
     [] {
         ReplayData data = sample();
         data.interrupted = true;
         // Both passes exist, so the falling order is the only fault.
         data.checkpoints = {{120, 1}, {60, 2}};
         return ReplayFile::encode(data);
     },
     "a checkpoint is out of order or beyond its passes"},
    {"UnknownInterruptionFlags",
     [] {
         ReplayData data = sample();
         data.interrupted = true;
         std::string bytes = ReplayFile::encode(data);
         // With no checkpoints the mark is the last two bytes before the checksum, and the flags
         // are the first of them.
         bytes[bytes.size() - 8 - 2] = 6;
         return resealed(bytes);
     },
     "its interruption mark is malformed"},
    {"TakenOverAtPassZero", [] { return withTakeoverByte(12, 0); },
     "damaged: it says it was taken over at pass 0 of its 70004"},
    {"TakenOverBeyondTheLastPass", [] { return takenOver(70005, "a.qmreplay"); },
     "damaged: it says it was taken over at pass 70005 of its 70004"},
    {"TakenOverFromNoName", [] { return takenOver(3, ""); }, "damaged: its takeover mark is malformed"},
    {"TakenOverFromAPath", [] { return takenOver(3, "replays/a.qmreplay"); },
     "damaged: its takeover mark is malformed"},
    {"TakenOverFromANameWithNul", [] { return takenOver(3, std::string("a\0b.qmreplay", 12)); },
     "damaged: its takeover mark is malformed"},
    {"TakenOverFromANameWithALineEnd", [] { return takenOver(3, "a\nb.qmreplay"); },
     "damaged: its takeover mark is malformed"},
    {"TakenOverFromTheParentFolder", [] { return takenOver(3, ".."); }, "damaged: its takeover mark is malformed"},
    {"TakeoverNameLongerThanTheFile", [] { return withTakeoverByte(11, 100); },
     "damaged: its takeover mark is malformed"},
    {"TakeoverCutShort",
     [] {
         std::string bytes = takenOver(1, "a.qmreplay");
         // Removes everything from the name's length on, the checksum with it, so the payload
         // stops right after the pass.
         bytes.erase(bytes.size() - 8 - 11);
         // No checksum is attached at this point, so the rest of the file is payload; eight bytes
         // are added for it afterwards. With the length put right, the file is whole by its header
         // and only the mark is short.
         putLittle(bytes, payloadStart() - 4, bytes.size() - payloadStart(), 4);
         return resealed(bytes + std::string(8, '\0'));
     },
     "damaged: its takeover mark is malformed"},
    {"BytesAfterTheTakeover",
     [] {
         std::string bytes = takenOver(1, "a.qmreplay");
         bytes.insert(bytes.size() - 8, "x");
         // Here the checksum is still attached, so its eight bytes are taken off. The header
         // counts the extra byte, and the mark ends one byte before the payload does.
         putLittle(bytes, payloadStart() - 4, bytes.size() - 8 - payloadStart(), 4);
         return resealed(bytes);
     },
     "its stream does not end where its header says"},
    {"StreamShorterThanItsHeaderSays",
     [] { return withPayload(std::string(4, '\0') + varint(0) + varint(0) + std::string(8, '\0') + "extra"); },
     "its stream does not end where its header says"},
};

// Has no state of its own; it only lets each BadFile run as a separate test.
class BadReplayFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadReplayFile, GetsOneClearMessage) {
    const BadFile& bad = GetParam();
    ReplayData data;
    // Gives the data something to clear: a refused file must leave an empty replay behind, not the
    // caller's earlier one or a half-read one.
    data.seed = 99;
    std::string error;
    // The file is built here, at the moment it is decoded.
    EXPECT_FALSE(ReplayFile::decode(bad.bytes(), data, error));
    EXPECT_NE(error.find(bad.message), std::string::npos) << error;
    // The message stays on one line even when the name in the file holds a line end.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The seed of 0 shows that the 99 was reset.
    EXPECT_TRUE(data.kinds.empty() && data.runs.empty() && data.seed == 0);
}

// The case's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadReplayFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// What load() says names the file; a missing file, a folder and a file too
// large to be a replay (a sparse one, nothing is read) are refused before decoding.
TEST(ReplayFile, LoadNamesTheFileInEveryMessage) {
    // An array and not a pointer to a literal, as mkdtemp() writes the folder's real name over the
    // X's.
    char folder[] = "/tmp/replayfile-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string empty = dir + "/empty.qmreplay", huge = dir + "/huge.qmreplay";
    for (const std::string& path : {empty, huge}) std::fclose(std::fopen(path.c_str(), "w"));
    // 300 << 20 is 314572800, the size the message below gives. Growing the file this way stores
    // no data.
    ASSERT_EQ(::truncate(huge.c_str(), 300l << 20), 0);

    // Whole messages are compared here, the system's reason included. A folder gets past the
    // opening and fails at the reading, hence "cannot read" and not "cannot open".
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/missing.qmreplay", "cannot open " + dir + "/missing.qmreplay: No such file or directory"},
        {dir, "cannot read " + dir + ": Is a directory"},
        {empty, empty + ": the file is empty"},
        {huge, huge + ": too large to be a replay (314572800 bytes)"},
    };
    for (const auto& [path, message] : cases) {
        ReplayData data;
        std::string error;
        EXPECT_FALSE(ReplayFile::load(path, data, error)) << path;
        EXPECT_EQ(error, message);
    }
    // The files go before the folder, as rmdir() removes only an empty one.
    std::remove(empty.c_str());
    std::remove(huge.c_str());
    ::rmdir(folder);
}

}  // namespace
