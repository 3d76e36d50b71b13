#include "ReplayStore.h"

#include "RecordsFile.h"
#include "ReplayFile.h"
#include "UserFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <utility>

namespace {

constexpr std::size_t kStampLength = 19;  // 2026-12-15_17-30-05

// The order of a replay name: its start time, then its suffix (none is 1).
std::pair<std::string, unsigned long> age(const std::string& name) {
    const std::size_t dot = name.size() - std::string(ReplayFile::kExtension).size();
    unsigned long suffix = 1;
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
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

bool ReplayStore::isReplayName(const std::string& name) {
    const std::string extension = ReplayFile::kExtension;
    if (name.size() < kStampLength + extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const std::string pattern = "dddd-dd-dd_dd-dd-dd";
    for (std::size_t i = 0; i < kStampLength; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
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
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isReplayName(name)) continue;
        struct stat info;
        if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), older);
    return names;
}

bool ReplayStore::older(const std::string& a, const std::string& b) {
    return age(a) < age(b);
}

void ReplayStore::chooseName() {
    filePath = UserFiles::unusedPath(folderPath + "/" + stamp(start), ReplayFile::kExtension);
}

bool ReplayStore::save(const std::string& bytes) {
    std::string error;
    bool saved = UserFiles::makeFolders(folderPath, error);
    if (saved) {
        if (filePath.empty()) chooseName();
        saved = UserFiles::writeAtomically(filePath, bytes, error);
    }
    if (!saved) {
        if (!complained) std::printf("Replays are not saved: %s\n", error.c_str());
        complained = true;
        return false;
    }
    prune();
    return true;
}

void ReplayStore::prune() const {
    // Only records that have counted every replay can tell a victory from the
    // rest without playing them all; in doubt, nothing is deleted.
    const RecordsFile::Loaded records = RecordsFile::read(RecordsFile::besideReplays(folderPath));
    if (records.state != RecordsFile::State::Read || !records.records.everyReplayCounted) return;
    std::set<std::string> kept = records.records.replaysToKeep();
    kept.insert(filePath.substr(folderPath.size() + 1));
    std::vector<std::string> names = list(folderPath);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) { return kept.count(name) > 0; }),
                names.end());
    // This session's file is the newest; the others make up the rest.
    if (names.size() < kKept) return;
    const std::size_t excess = names.size() - (kKept - 1);
    for (std::size_t i = 0; i < excess; ++i) ::unlink((folderPath + "/" + names[i]).c_str());
}
