/*
 * Names, recognises, orders and writes replay files. An instance holds one session's path: save()
 * goes through claimName(), which makes the folder and picks a name when there is none yet, and
 * later saves replace that same file. The static functions need no instance; list() and
 * isRecordingName() rest on isReplayName(), and so does the sorting, because age() parses a name
 * without checking it.
 */
#include "ReplayStore.h"

#include "Console.h"
#include "Platform.h"
#include "ReplayFile.h"
#include "UserFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace {

constexpr std::size_t kStampLength = 19;  // 2026-12-15_17-30-05

// The order of a replay name: its start time, then its suffix (none is 1).
std::pair<std::string, unsigned long> age(const std::string& name) {
    const std::size_t dot = name.size() - std::string(ReplayFile::kExtension).size();
    unsigned long suffix = 1;
    // For "2026-12-15_17-30-05-12.qmreplay" dot is 22, so the two characters from index 20 give
    // 12. std::stoul throws when it finds no digits, which isReplayName() rules out beforehand.
    if (dot > kStampLength) suffix = std::stoul(name.substr(kStampLength + 1, dot - kStampLength - 1));
    return {name.substr(0, kStampLength), suffix};
}

}  // namespace

ReplayStore::ReplayStore(std::string folder, std::time_t start)
    : folderPath(std::move(folder)), start(start) {}

std::string ReplayStore::defaultFolder() {
    const std::string data = UserFiles::dataFolder();
    return data.empty() ? data : data + "/replays";
}

std::string ReplayStore::stamp(std::time_t when) {
    std::tm local{};
    Platform::localTime(when, local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

bool ReplayStore::isReplayName(const std::string& name) {
    const std::string extension = ReplayFile::kExtension;
    // The length is tested first: in a shorter name the subtraction below would wrap round, and
    // the loop would index past the end.
    if (name.size() < kStampLength + extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const std::string pattern = "dddd-dd-dd_dd-dd-dd";
    for (std::size_t i = 0; i < kStampLength; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        // A 'd' asks for any digit, other characters for themselves. Only the shape is checked, so
        // a month of 99 passes.
        if (pattern[i] == 'd' ? !digit : name[i] != pattern[i]) return false;
    }
    const std::size_t dot = name.size() - extension.size();
    if (dot == kStampLength) return true;
    // A suffix: "-" and 1 to 6 digits, not starting with 0.
    if (name[kStampLength] != '-' || dot - kStampLength < 2 || dot - kStampLength > 7 ||
        name[kStampLength + 1] == '0')
        return false;
    for (std::size_t i = kStampLength + 1; i < dot; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::vector<std::string> ReplayStore::list(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : UserFiles::namesIn(folder))
        if (isReplayName(name) && Platform::factsOf(folder + "/" + name, false).kind == Platform::Kind::Regular)
            names.push_back(name);
    std::sort(names.begin(), names.end(), older);
    return names;
}

std::vector<std::string> ReplayStore::recordings(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : UserFiles::namesIn(folder))
        if (isRecordingName(name)) names.push_back(name);
    // Sorted as text, unlike list(): a "-10" comes before a "-2" here.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReplayStore::older(const std::string& a, const std::string& b) {
    return age(a) < age(b);
}

std::string ReplayStore::recordingPathOf(const std::string& replayPath) {
    return replayPath + kRecordingSuffix;
}

bool ReplayStore::isRecordingName(const std::string& name) {
    const std::size_t suffix = std::string(kRecordingSuffix).size();
    return name.size() > suffix &&
           name.compare(name.size() - suffix, suffix, kRecordingSuffix) == 0 &&
           isReplayName(name.substr(0, name.size() - suffix));
}

bool ReplayStore::hasRecording(const std::string& folder, const std::string& name) {
    // Anything found at that path counts, not just a regular file.
    return Platform::factsOf(recordingPathOf(folder + "/" + name), false).kind != Platform::Kind::Missing;
}

void ReplayStore::chooseName() {
    filePath = UserFiles::unusedPath(folderPath + "/" + stamp(start), ReplayFile::kExtension,
                                     kRecordingSuffix);
}

bool ReplayStore::claimName(std::string& error) {
    if (!UserFiles::makeFolders(folderPath, error)) return false;
    // Chosen once per instance; choosing again after a save would have to avoid the session's own
    // file and would spread one session over several replays.
    if (filePath.empty()) chooseName();
    return true;
}

bool ReplayStore::save(const std::string& bytes) {
    std::string error;
    // When claimName() fails the write is skipped, so the error still tells why the folder could
    // not be made.
    const bool saved = claimName(error) && UserFiles::writeAtomically(filePath, bytes, error);
    if (!saved) {
        if (!complained) Console::error("Replays are not saved: " + error);
        complained = true;
    }
    return saved;
}
