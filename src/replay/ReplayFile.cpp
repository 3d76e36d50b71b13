/*
 * Turns replays into bytes and back, and refuses bytes that do not follow the layout. Writing goes
 * from encodePass() through putPasses() and putTakeover() into encode(), which wraps the payload
 * in a header and a checksum. Reading runs the other way: load() fetches the bytes, decode()
 * checks header, sizes and checksum in that order, then parseStream() works through the payload
 * and hands each pass kind to parsePass(). Writers and parsers share no table of the layout, so a
 * change to the order or width of a field has to be made on both sides.
 */
#include "ReplayFile.h"

#include "Bytes.h"
#include "Platform.h"
#include "UserFiles.h"

#include <unistd.h>

#include <algorithm>

#ifndef QUILLMARSH_VERSION
#error "QUILLMARSH_VERSION must name the game's version (set from the CMake project)"
#endif

std::uint64_t ReplayData::passCount() const { return ReplayFile::passCount(runs); }

namespace ReplayFile {

namespace {

using Bytes::putLittle;
using Bytes::putVarint;
using Reader = Bytes::Reader;

// magic, format version, version length: the start of every format's header.
constexpr std::size_t kFixedHeader = sizeof kMagic + 2 + 1;

// The kinds whose whole answer is one bit, carried in bit 3 of the query's tag byte. putQuery()
// makes the same choice when writing, so the two lists must stay equal.
bool isYesNo(ReplayQuery::Kind kind) {
    return kind == ReplayQuery::Key || kind == ReplayQuery::Connected ||
           kind == ReplayQuery::Button || kind == ReplayQuery::HasAxis;
}

// The kinds that carry a second argument after the first; it must agree with the list in
// putQuery(), or every byte after such a query would be read out of step.
bool hasSecond(ReplayQuery::Kind kind) {
    return kind == ReplayQuery::Button || kind == ReplayQuery::HasAxis ||
           kind == ReplayQuery::Axis;
}

// Reads one pass kind from a reader that spans just its bytes: no query count is stored, so the
// end of the reader is the end of the pass. For example the bytes 01 08 05 are a pass that updates
// and asks one Key query, with first 5 and answer 1. Queries are appended to `pass`, which must
// therefore come in with none; after a failure it still holds those read before the bad one.
bool parsePass(Reader in, ReplayPass& pass, std::string& problem) {
    std::uint8_t flags = 0;
    if (!in.byte(flags) || (flags & ~1u)) {
        problem = "its flags byte is wrong";
        return false;
    }
    pass.updates = flags & 1;
    // Each query takes at least two bytes.
    pass.queries.reserve(in.left() / 2);
    while (!in.done()) {
        std::uint8_t tag = 0;
        in.byte(tag);
        const unsigned kind = tag & 0x07;
        // The low three bits can say 0 to 7 but only 0 to 5 are kinds, and the top four bits must
        // be zero. Both are checked before the cast, so `q.kind` is always a real enumerator.
        if (kind >= ReplayQuery::kindCount || (tag & 0xf0)) {
            problem = "query " + std::to_string(pass.queries.size() + 1) + " is of no known kind";
            return false;
        }
        ReplayQuery q;
        q.kind = static_cast<ReplayQuery::Kind>(kind);
        bool ok = in.varint(q.first);
        if (isYesNo(q.kind)) {
            q.answer = (tag >> 3) & 1;
        } else if (tag & 0x08) {
            // Bit 3 means something only for a yes/no kind; putQuery() leaves it clear for the
            // others.
            ok = false;
        }
        // From here the reads follow putQuery()'s order: the button count or the second argument,
        // then an axis position's four bytes. Once `ok` is false nothing more is read.
        if (ok && q.kind == ReplayQuery::ButtonCount) ok = in.varint(q.answer);
        if (ok && hasSecond(q.kind)) ok = in.varint(q.second);
        if (ok && q.kind == ReplayQuery::Axis) {
            std::uint64_t bits = 0;
            ok = in.little(bits, 4);
            // The position stays a bit pattern and is never turned into a float here, so comparing
            // two answers is an exact comparison of bits.
            q.answer = static_cast<std::uint32_t>(bits);
        }
        if (!ok) {
            problem = "query " + std::to_string(pass.queries.size() + 1) + " is malformed";
            return false;
        }
        pass.queries.push_back(q);
    }
    return true;
}

// Format 3's end: a flags byte (bit 0: interrupted), then the checkpoints,
// each after the one before and none after the last pass.
bool parseInterruption(Reader& in, std::uint64_t passes, ReplayData& data, std::string& error) {
    std::uint8_t flags = 0;
    std::uint32_t count = 0;
    // A checkpoint takes at least nine bytes.
    if (!in.byte(flags) || (flags & ~1u) || !in.varint(count) || count > in.left() / 9) {
        error = "the replay is damaged: its interruption mark is malformed";
        return false;
    }
    data.interrupted = flags & 1;
    // The count was held against the bytes left before this allocation: with 20 bytes left, at
    // most 2 checkpoints are accepted, so a damaged count cannot ask for a huge vector.
    data.checkpoints.resize(count);
    // Starting from 0 makes the first checkpoint's pass at least 1. In a replay of 100 passes, 40
    // then 80 is accepted, while 40 then 40, or 101, is refused.
    std::uint64_t previous = 0;
    for (ReplayCheckpoint& checkpoint : data.checkpoints) {
        std::uint32_t pass = 0;
        if (!in.varint(pass) || !in.little(checkpoint.digest, 8) || pass <= previous ||
            pass > passes) {
            error = "the replay is damaged: a checkpoint is out of order or beyond its passes";
            return false;
        }
        checkpoint.pass = previous = pass;
    }
    return true;
}

// Format 4's end: the pass the session was taken over at, 1 to the last,
// and the name of the replay it was taken over from.
bool parseTakeover(Reader& in, std::uint64_t passes, ReplayData& data, std::string& error) {
    std::uint32_t pass = 0;
    std::uint8_t length = 0;
    std::string source;
    // The order matters: the name can be judged only once its length and bytes are read. A length
    // of 0 passes the reads and is refused by isSourceName().
    if (!in.varint(pass) || !in.byte(length) || !in.bytes(source, length) || !isSourceName(source)) {
        error = "the replay is damaged: its takeover mark is malformed";
        return false;
    }
    if (pass == 0 || pass > passes) {
        error = "the replay is damaged: it says it was taken over at pass " + std::to_string(pass) +
                " of its " + std::to_string(passes);
        return false;
    }
    data.takeover.pass = pass;
    data.takeover.source = source;
    return true;
}

// The stream and the digest: everything the payload holds after the seed;
// from format 3, the interruption mark and the checkpoints after them; in
// format 4, the takeover after those.
bool parseStream(Reader& in, std::uint64_t format, ReplayData& data, std::string& error) {
    std::uint32_t kindCount = 0;
    // A pass kind takes at least two bytes: its length and its flags.
    if (!in.varint(kindCount) || kindCount > in.left() / 2) {
        error = "the replay is damaged: it claims more pass kinds than its bytes can hold";
        return false;
    }
    // Sized from a count already bounded by the bytes left, as are the runs below.
    data.kinds.resize(kindCount);
    for (std::uint32_t k = 0; k < kindCount; ++k) {
        std::uint32_t size = 0;
        if (!in.varint(size) || size == 0 || size > in.left()) {
            error = "the replay is damaged: pass kind " + std::to_string(k) +
                    " claims more bytes than are left";
            return false;
        }
        std::string problem;
        // The size was checked against what is left, so the reader passed on ends with this kind
        // and a bad query cannot run into the next one.
        if (!parsePass(in.take(size), data.kinds[k], problem)) {
            error = "the replay is damaged: in pass kind " + std::to_string(k) + ", " + problem;
            return false;
        }
    }

    std::uint32_t runCount = 0;
    // A run takes at least two bytes.
    if (!in.varint(runCount) || runCount > in.left() / 2) {
        error = "the replay is damaged: it claims more runs of passes than its bytes can hold";
        return false;
    }
    data.runs.resize(runCount);
    std::uint64_t passes = 0;
    for (ReplayRun& run : data.runs) {
        if (!in.varint(run.kind) || !in.varint(run.count)) {
            error = "the replay is damaged: a run of passes is malformed";
            return false;
        }
        // After this check `run.kind` is a valid index into `data.kinds`, and no run is empty.
        if (run.kind >= kindCount || run.count == 0) {
            error = "the replay is damaged: a run names pass kind " + std::to_string(run.kind) +
                    " of " + std::to_string(kindCount) + ", " + std::to_string(run.count) +
                    " times";
            return false;
        }
        passes += run.count;
        // Checked after each addition: the total before it is at most kMaxPasses and a run adds
        // less than 2^32, so the 64-bit sum cannot wrap.
        if (passes > kMaxPasses) {
            error = "the replay is damaged: it claims more than " + std::to_string(kMaxPasses) +
                    " passes";
            return false;
        }
    }

    std::uint64_t digest = 0;
    // Formats 1 and 2 end at the digest; later ones go on, and the check for leftover bytes comes
    // after their extra parts. Format 4 holds both parts, hence two separate tests below rather
    // than a choice.
    if (!in.little(digest, 8) || (format < 3 && !in.done())) {
        error = "the replay is damaged: its stream does not end where its header says";
        return false;
    }
    data.digest = digest;
    if (format >= 3 && !parseInterruption(in, passes, data, error)) return false;
    if (format >= 4 && !parseTakeover(in, passes, data, error)) return false;
    if (!in.done()) {
        error = "the replay is damaged: its stream does not end where its header says";
        return false;
    }
    return true;
}

}  // namespace

const char* gameVersion() { return QUILLMARSH_VERSION; }

bool isGameVersion(const std::string& version) {
    bool printable = !version.empty() && version.size() <= kMaxVersionLength;
    // Bytes above 127 are refused whether char is signed or not: they come out either negative or
    // not below 127.
    for (char c : version) printable = printable && c > ' ' && c < 127;
    return printable;
}

bool isSourceName(const std::string& name) {
    bool fits = !name.empty() && name.size() <= kMaxSourceLength && name != "." && name != "..";
    for (char c : name) {
        // Without the cast, the bytes of a UTF-8 name could be negative where char is signed and
        // be taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        fits = fits && byte >= ' ' && byte != 127 && byte != '/';
    }
    return fits;
}

std::string sourceNameOf(const std::string& fileName) {
    // With no '/' in the name, rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    std::string name = fileName.substr(fileName.rfind('/') + 1);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte == 127) c = '?';
    }
    name.resize(std::min(name.size(), kMaxSourceLength));
    // The name can still be empty (when `fileName` ends in '/'), "." or ".."; "?" stands in, so
    // the result always passes isSourceName() and a takeover written with it can be read back.
    return isSourceName(name) ? name : "?";
}

// Compares the magic and the two format bytes, low byte first, and looks no further: neither
// version, size nor checksum is checked, so true does not mean that decode() will accept the file.
bool isTakenOver(const std::string& path) {
    const int fd = Platform::openToRead(path);
    if (fd < 0) return false;
    char bytes[sizeof kMagic + 2];
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    // A file shorter than these ten bytes and a failed read, which gives -1, both fail this
    // comparison before the bytes are looked at.
    return got == static_cast<ssize_t>(sizeof bytes) &&
           std::string(bytes, sizeof kMagic) == std::string(kMagic, sizeof kMagic) &&
           static_cast<unsigned char>(bytes[8]) == kFormatTakenOver && bytes[9] == 0;
}

std::uint64_t passCount(const std::vector<ReplayRun>& runs) {
    std::uint64_t total = 0;
    for (const ReplayRun& run : runs) total += run.count;
    return total;
}

std::string encodePass(const ReplayPass& pass) {
    std::string out(1, static_cast<char>(pass.updates ? 1 : 0));
    // The longest query is an axis: a tag byte, two varints of up to 5 bytes each and 4 bytes of
    // position, 15 in all, which fits kMaxQueryBytes.
    unsigned char buffer[kMaxQueryBytes];
    for (const ReplayQuery& q : pass.queries) {
        const unsigned char* end = putQuery(buffer, q.kind, q.first, q.second, q.answer);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(end - buffer));
    }
    return out;
}

// The length goes into a single byte and nothing is checked here, so the source must already
// satisfy isSourceName(); a longer name would be written with the wrong length.
void putTakeover(std::string& out, const ReplayTakeover& takeover) {
    putVarint(out, takeover.pass);
    out.push_back(static_cast<char>(takeover.source.size()));
    out += takeover.source;
}

// A run's kind is an index into `passKinds`, so the list's order must not change once runs refer
// to it. With two kinds, the runs {0, 100}, {1, 1}, {0, 29} stand for 130 passes.
void putPasses(std::string& out, const std::vector<std::string>& passKinds,
               const std::vector<ReplayRun>& runs) {
    putVarint(out, passKinds.size());
    for (const std::string& kind : passKinds) {
        putVarint(out, kind.size());
        out += kind;
    }
    putVarint(out, runs.size());
    for (const ReplayRun& run : runs) {
        putVarint(out, run.kind);
        putVarint(out, run.count);
    }
}

// Builds the payload first, because the header gives its size. The arguments are written as they
// come: values decode() would refuse, such as an overlong version or an odd speed, are not caught
// here.
std::string encode(const std::string& version, std::uint16_t rulesVersion,
                   std::uint8_t speedPercent, std::uint32_t seed,
                   const std::vector<std::string>& passKinds, const std::vector<ReplayRun>& runs,
                   std::uint64_t digest, bool interrupted,
                   const std::vector<ReplayCheckpoint>& checkpoints, const ReplayTakeover& takeover) {
    // The takeover is tested first because format 4 also has room for the interruption mark and
    // checkpoints. A taken-over session that was not interrupted simply writes a zero flag and a
    // count of zero there.
    const std::uint16_t format = takeover.pass > 0                        ? kFormatTakenOver
                                 : interrupted || !checkpoints.empty() ? kFormatInterrupted
                                                                       : kFormatUninterrupted;
    std::string payload;
    putLittle(payload, seed, 4);
    putPasses(payload, passKinds, runs);
    putLittle(payload, digest, 8);
    if (format >= kFormatInterrupted) {
        payload.push_back(interrupted ? 1 : 0);
        putVarint(payload, checkpoints.size());
        for (const ReplayCheckpoint& checkpoint : checkpoints) {
            putVarint(payload, checkpoint.pass);
            putLittle(payload, checkpoint.digest, 8);
        }
    }
    if (format >= kFormatTakenOver) putTakeover(payload, takeover);

    std::string out(kMagic, sizeof kMagic);
    putLittle(out, format, 2);
    out.push_back(static_cast<char>(version.size()));
    out += version;
    putLittle(out, rulesVersion, 2);
    out.push_back(static_cast<char>(speedPercent));
    putLittle(out, payload.size(), 4);
    out += payload;
    // The checksum is computed over everything written so far, before its own eight bytes are
    // appended; decode() leaves the same eight out.
    putLittle(out, fnv1a(out.data(), out.size()), 8);
    return out;
}

// Format 1 is never written, so a replay read from a format-1 file comes out in format 2 or later.
std::string encode(const ReplayData& data) {
    std::vector<std::string> kinds;
    kinds.reserve(data.kinds.size());
    for (const ReplayPass& pass : data.kinds) kinds.push_back(encodePass(pass));
    return encode(data.gameVersion, data.rulesVersion, data.speedPercent, data.seed, kinds,
                  data.runs, data.digest, data.interrupted, data.checkpoints, data.takeover);
}

// `problem` is a clause such as "it is empty", not a sentence, so that a caller can put its own
// words in front, as parseStream() does.
bool decodePass(const std::string& bytes, ReplayPass& pass, std::string& problem) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.empty()) {
        problem = "it is empty";
        return false;
    }
    return parsePass(Reader(begin, begin + bytes.size()), pass, problem);
}

// Checks run from the outside in, so that the error names the real cause: a file of another kind,
// a cut header, another release's format or rules, a wrong length, and only then damage found by
// the checksum. `data` is reset at the start and filled only at the very end, so after a failure
// it holds a default replay.
bool decode(const std::string& bytes, ReplayData& data, std::string& error) {
    data = ReplayData();
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    Reader in(begin, begin + bytes.size());
    const std::string magic(kMagic, sizeof kMagic);
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    // Only as many bytes as the file has are compared, so a file holding just "QMR" passes here
    // and is then reported as truncated, not as something other than a replay.
    if (bytes.compare(0, magic.size(), magic, 0, std::min(magic.size(), bytes.size())) != 0) {
        error = "not a Quillmarsh replay (it does not begin with \"QMREPLAY\")";
        return false;
    }
    const std::string cutInHeader = "the replay is truncated: it ends inside its header";
    if (bytes.size() < kFixedHeader) {
        error = cutInHeader;
        return false;
    }
    // The size check above covers these fixed fields, so their reads need no test of their own.
    // The version is read before the format is judged because the messages below name it.
    in.take(sizeof kMagic);
    std::uint64_t format = 0;
    std::uint8_t versionLength = 0;
    in.little(format, 2);
    in.byte(versionLength);
    std::string version;
    if (!in.bytes(version, versionLength)) {
        error = cutInHeader;
        return false;
    }
    if (!isGameVersion(version)) {
        error = "the replay is damaged: its header names no game version";
        return false;
    }
    const std::string ours = gameVersion();
    if (format < 1 || format > kFormatVersion) {
        error = "written by Quillmarsh " + version + " in replay format " + std::to_string(format) +
                "; Quillmarsh " + ours + " reads replay formats 1 to " +
                std::to_string(kFormatVersion);
        return false;
    }
    // Format 1 stores neither rules version nor speed; these values stand for it, and format 2
    // onwards overwrites them.
    std::uint64_t rules = kFormatOneRules;
    std::uint8_t speed = 100;
    std::size_t headerSize = kFixedHeader + versionLength;
    if (format == 1 && version != kFormatOneGameVersion) {
        error = "recorded by Quillmarsh " + version + ", whose rules this Quillmarsh " + ours +
                " does not know";
        return false;
    }
    if (format >= 2) {
        if (!in.little(rules, 2) || !in.byte(speed)) {
            error = cutInHeader;
            return false;
        }
        headerSize += 3;
    }
    if (rules != kRulesVersion) {
        error = "recorded by Quillmarsh " + version + " under rules version " +
                std::to_string(rules) + "; this is Quillmarsh " + ours +
                ", which plays rules version " + std::to_string(kRulesVersion);
        return false;
    }
    if (!isGameSpeed(speed)) {
        error = "the replay is damaged: its header gives a game speed of " +
                std::to_string(speed) + " %";
        return false;
    }

    std::uint64_t payloadSize = 0;
    if (!in.little(payloadSize, 4)) {
        error = cutInHeader;
        return false;
    }
    // Added up in 64 bits, so even the largest 4-byte payload size cannot wrap. In format 2 with a
    // five-character version the header is 11 + 5 + 3 = 19 bytes, and with a payload of 40 the
    // file must be 19 + 4 + 40 + 8 = 71 bytes.
    const std::uint64_t expected = headerSize + 4 + payloadSize + 8;
    if (bytes.size() < expected) {
        error = "the replay is truncated: " + std::to_string(bytes.size()) + " of its " +
                std::to_string(expected) + " bytes are there";
        return false;
    }
    if (bytes.size() > expected) {
        error = "the replay is damaged: " + std::to_string(bytes.size() - expected) +
                " bytes follow its end";
        return false;
    }
    // The file is exactly `expected` bytes long by now, so the last eight are the checksum and
    // everything before them is what it covers.
    const std::size_t checked = static_cast<std::size_t>(expected - 8);
    std::uint64_t checksum = 0;
    Reader(begin + checked, begin + bytes.size()).little(checksum, 8);
    if (checksum != fnv1a(begin, checked)) {
        error = "the replay is damaged: its checksum does not match its contents";
        return false;
    }

    Reader payload = in.take(static_cast<std::size_t>(payloadSize));
    std::uint64_t seed = 0;
    // Parsed into a local, so a stream that fails halfway leaves nothing of itself in `data`.
    ReplayData decoded;
    if (!payload.little(seed, 4)) {
        error = "the replay is damaged: it has no seed";
        return false;
    }
    if (!parseStream(payload, format, decoded, error)) return false;
    decoded.gameVersion = version;
    decoded.rulesVersion = static_cast<std::uint16_t>(rules);
    decoded.speedPercent = speed;
    decoded.seed = static_cast<std::uint32_t>(seed);
    data = std::move(decoded);
    return true;
}

bool load(const std::string& path, ReplayData& data, std::string& error) {
    const Platform::Facts facts = Platform::factsOf(path, true);
    // Looked at before reading, so that an oversized file is refused without being brought into
    // memory. The limit is applied to regular files only.
    if (facts.kind == Platform::Kind::Regular && facts.size > kMaxFileBytes) {
        error = Platform::shownPath(path) + ": too large to be a replay (" + std::to_string(facts.size) + " bytes)";
        return false;
    }
    std::string bytes;
    if (!UserFiles::readWhole(path, bytes, error)) return false;
    if (decode(bytes, data, error)) return true;
    // decode() knows no path, so its sentence gets the file's name here; an error from readWhole()
    // is passed on as it is.
    error = Platform::shownPath(path) + ": " + error;
    return false;
}

// Keys and axes are stored as 32-bit patterns and shown signed, so a key held as 4294967295 reads
// as -1; gamepads, buttons and the like are shown unsigned.
std::string describe(const ReplayQuery& q) {
    const std::string first = std::to_string(q.first);
    const std::string signedFirst = std::to_string(static_cast<std::int32_t>(q.first));
    const std::string signedSecond = std::to_string(static_cast<std::int32_t>(q.second));
    switch (q.kind) {
        case ReplayQuery::Key: return "isKeyPressed(" + signedFirst + ")";
        case ReplayQuery::Connected: return "isJoystickConnected(" + first + ")";
        case ReplayQuery::ButtonCount: return "getButtonCount(" + first + ")";
        case ReplayQuery::Button:
            return "isButtonPressed(" + first + ", " + std::to_string(q.second) + ")";
        case ReplayQuery::HasAxis: return "hasAxis(" + first + ", " + signedSecond + ")";
        case ReplayQuery::Axis: return "getAxisPosition(" + first + ", " + signedSecond + ")";
    }
    return "an unknown query";
}

}  // namespace ReplayFile
