#include "Platform.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <timeapi.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

namespace Platform {

namespace {

std::wstring wide(const std::string& text) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return L"";
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &result[0], length);
    result.pop_back();
    return result;
}

std::string narrow(const wchar_t* text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return "";
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
    result.pop_back();
    return result;
}

// errno for the last Windows error, near enough for the messages the game prints.
bool failed() {
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        errno = ENOENT;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        errno = EACCES;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_DIRECTORY:
        errno = ENOTDIR;
        break;
    default:
        errno = EIO;
    }
    return false;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Every file is opened sharing reading, writing and deletion, as a POSIX
// system does: a recording can then be renamed into place, and a recovered
// one removed, while it is open.
int openShared(const std::string& path, DWORD access, DWORD creation, DWORD flags, int mode) {
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        creation, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failed();
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), mode | _O_BINARY);
    if (fd < 0) ::CloseHandle(handle);
    return fd;
}

std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR found = nullptr;
    std::string path;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found) == S_OK) path = narrow(found);
    ::CoTaskMemFree(found);
    for (char& c : path)
        if (c == '\\') c = '/';
    while (path.size() > 3 && path.back() == '/') path.pop_back();
    return path;
}

std::string quillmarshIn(REFKNOWNFOLDERID id) {
    const std::string folder = knownFolder(id);
    return folder.empty() ? folder : folder + "/Quillmarsh";
}

}  // namespace

const char* const kSeparators = "/\\";

Facts factsOf(const std::string& path, bool followLinks) {
    Facts facts;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) {
        failed();
        return facts;
    }
    const DWORD attributes = data.dwFileAttributes;
    if (!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        facts.kind = Kind::Other;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        facts.kind = Kind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        facts.kind = Kind::Other;
    else
        facts.kind = Kind::Regular;
    facts.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // From 100-nanosecond ticks since 1601 to seconds since 1970.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    facts.modified = static_cast<std::time_t>(ticks / 10000000 - 11644473600ull);
    return facts;
}

int openToRead(const std::string& path, bool followLinks) {
    if (!followLinks && factsOf(path, false).kind == Kind::Other) {
        errno = ELOOP;
        return -1;
    }
    return openShared(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _O_RDONLY);
}

int makeUnique(std::string& pattern, std::size_t suffixLength) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    if (pattern.size() < suffixLength + 6) {
        errno = EINVAL;
        return -1;
    }
    // Not the rules' generator: a temporary name must take none of its numbers.
    static std::mt19937 names{std::random_device{}()};
    const std::size_t at = pattern.size() - suffixLength - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = at; i < at + 6; ++i) pattern[i] = letters[names() % (sizeof letters - 1)];
        const int fd = openShared(pattern, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, _O_RDWR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Windows flushes only through a handle that may write: a file open to read
// (a finished video, a saved picture) is opened again for writing to flush.
bool flush(int fd) {
    const HANDLE handle = handleOf(fd);
    if (::FlushFileBuffers(handle)) return true;
    if (::GetLastError() != ERROR_ACCESS_DENIED) return failed();
    const HANDLE writable =
        ::ReOpenFile(handle, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (writable == INVALID_HANDLE_VALUE) return failed();
    const bool flushed = ::FlushFileBuffers(writable);
    if (!flushed) failed();
    ::CloseHandle(writable);
    return flushed;
}

bool flushContents(int fd) { return flush(fd); }

void flushFolder(const std::string&) {}

bool truncate(int fd, std::uint64_t size) {
    const errno_t error = ::_chsize_s(fd, static_cast<long long>(size));
    if (error != 0) errno = error;
    return error == 0;
}

// A lock on one byte far past any end a file of the game's reaches: it marks
// the file as held without keeping readers out of its contents, as flock does.
bool lock(int fd) {
    OVERLAPPED place{};
    place.OffsetHigh = 0x40000000;
    if (::LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place))
        return true;
    return failed();
}

bool isFileAt(int fd, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION held, named;
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed();
    const bool same = ::GetFileInformationByHandle(handleOf(fd), &held) &&
                      ::GetFileInformationByHandle(handle, &named) &&
                      held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                      held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
    ::CloseHandle(handle);
    return same;
}

void readableByAll(int) {}

void sharedAsUmaskAllows(int) {}

// Unlike a POSIX rename, this fails while another program has the old file
// open: the write then says so, and the old file stays as it was.
bool replace(const std::string& from, const std::string& to) {
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    return failed();
}

bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    return failed();
}

bool remove(const std::string& path) { return ::DeleteFileW(wide(path).c_str()) ? true : failed(); }

bool makeFolder(const std::string& path) { return ::CreateDirectoryW(wide(path).c_str(), nullptr) ? true : failed(); }

std::string configFolder() { return quillmarshIn(FOLDERID_RoamingAppData); }

std::string dataFolder() { return quillmarshIn(FOLDERID_RoamingAppData); }

std::string picturesFolder() { return quillmarshIn(FOLDERID_Pictures); }

std::string videosFolder() { return quillmarshIn(FOLDERID_Videos); }

std::string programFolder() {
    std::vector<wchar_t> self(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) return "";
        if (length < self.size()) break;
        self.resize(self.size() * 2);
    }
    std::string path = narrow(self.data());
    for (char& c : path)
        if (c == '\\') c = '/';
    return path.substr(0, path.rfind('/') + 1);
}

std::string assetsFolder() { return programFolder(); }

std::string shownPath(const std::string& path) {
    std::string shown = path;
    for (char& c : shown)
        if (c == '/') c = '\\';
    return shown;
}

bool outputIsTerminal() {
    // Started from the desktop a GUI program has no standard output: its
    // number is negative, and the C library would take it for a fault.
    const int fd = ::_fileno(stdout);
    return fd >= 0 && ::_isatty(fd) != 0;
}

void startProgram() {
    ::timeBeginPeriod(1);
    const bool outGiven = ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
    const bool errorGiven = ::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
    if ((outGiven && errorGiven) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!outGiven) std::freopen("CONOUT$", "w", stdout);
    if (!errorGiven) std::freopen("CONOUT$", "w", stderr);
}

bool localTime(std::time_t when, std::tm& local) { return ::localtime_s(&local, &when) == 0; }

}  // namespace Platform
