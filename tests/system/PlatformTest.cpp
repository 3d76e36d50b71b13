// The platform calls as the game relies on them, the same on POSIX and on
// Windows: this file is built into the Windows release's own test program
// too, and run under Wine.

#include "Platform.h"
#include "ReplayFile.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own: GoogleTest builds a new fixture per test, SetUp makes the
// folder and TearDown removes it with its contents, so names such as "rec" or "new" can be used
// again from test to test.
class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device entropy;
        // generic_string() writes "/" on Windows too, so joining names with "/" gives one style of
        // path throughout. The random number keeps test programs running side by side apart.
        folder = (fs::temp_directory_path() / ("quillmarsh-platform-" + std::to_string(entropy()))).generic_string();
        // makeFolder() fails on a folder that exists, so a name already taken stops the test here
        // instead of sharing that folder.
        ASSERT_TRUE(Platform::makeFolder(folder)) << folder;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes `bytes` untranslated, replacing what the file held. The stream is a temporary, closed
    // at the end of its statement, so the contents are in place before the path is returned.
    std::string put(const std::string& name, const std::string& bytes) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Reads through a descriptor from Platform::openToRead, so the comparisons cover its
    // byte-for-byte reading as well. The text for a failed open keeps it distinct from an empty
    // file.
    static std::string read(const std::string& path) {
        const int fd = Platform::openToRead(path);
        std::string bytes;
        if (fd < 0) return "(cannot open)";
        char buffer[256];
        // ::read needs its qualifier, as this function's own name hides it. The loop ends on 0,
        // the end of the file, and on -1.
        for (int n; (n = static_cast<int>(::read(fd, buffer, sizeof buffer))) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return bytes;
    }

    std::string folder;
};

TEST_F(PlatformFiles, MovingWithoutReplacingRefusesATakenNameAndLeavesBothFiles) {
    const std::string from = put("new", "new\r\n"), taken = put("taken", "old");
    // Cleared first, so that the EEXIST below can only come from the refused move.
    errno = 0;
    EXPECT_FALSE(Platform::moveWithoutReplacing(from, taken));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read(from), "new\r\n");
    EXPECT_EQ(read(taken), "old");

    const std::string free = folder + "/free";
    EXPECT_TRUE(Platform::moveWithoutReplacing(from, free));
    EXPECT_EQ(read(free), "new\r\n");
    EXPECT_EQ(Platform::factsOf(from, false).kind, Platform::Kind::Missing);
}

// A finished video and a saved picture are opened to read, then flushed.
TEST_F(PlatformFiles, AFileOpenToReadCanBeFlushed) {
    // POSIX lets a read-only descriptor be synced, while Windows' FlushFileBuffers wants write
    // access: what openToRead returns has to be enough for flush() on both.
    const int fd = Platform::openToRead(put("video", "frames"));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(Platform::flush(fd));
    ::close(fd);
}

TEST_F(PlatformFiles, ReplacingTakesTheNameOfAFileThatIsThere) {
    const std::string from = put("new", "new"), to = put("old", "old");
    EXPECT_TRUE(Platform::replace(from, to));
    EXPECT_EQ(read(to), "new");
    EXPECT_EQ(Platform::factsOf(from, false).kind, Platform::Kind::Missing);
}

// The recording as it is written: made under another name, locked, renamed
// into place while open, read meanwhile by a second start, which cannot take
// the lock while the first holds it; removed while open once kept.
TEST_F(PlatformFiles, AnOpenLockedFileCanBeRenamedReadAndRemovedButNotLockedAgain) {
    std::string temporary = folder + "/rec.partial-XXXXXX";
    // makeUnique() rewrites `temporary` with the name it made, which the rename below needs. The 0
    // says that nothing follows the X's.
    const int writer = Platform::makeUnique(temporary, 0);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(Platform::lock(writer));
    ASSERT_EQ(::write(writer, "ab\ncd", 5), 5);
    ASSERT_TRUE(Platform::flushContents(writer));
    const std::string path = folder + "/rec";
    ASSERT_TRUE(Platform::replace(temporary, path));

    // A second open of the same file in the same process: the lock has to belong to the open file,
    // not to the process, or the attempt below would succeed.
    const int reader = Platform::openToRead(path, false);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(Platform::lock(reader));
    EXPECT_TRUE(Platform::isFileAt(reader, path));
    // Opens the file a third time: the writer's lock must not stop others from reading, though
    // locks on Windows can block reads of the bytes they cover.
    EXPECT_EQ(read(path), "ab\ncd");

    ASSERT_TRUE(Platform::truncate(writer, 2));
    EXPECT_EQ(read(path), "ab");
    ::close(writer);
    // Closing the writer released its lock, so the reader can take it now. The file is then
    // removed while the reader still has it open and locked.
    EXPECT_TRUE(Platform::lock(reader));
    EXPECT_TRUE(Platform::remove(path));
    ::close(reader);
    // Looked up after the last close, since Windows can keep a removed file's name until its last
    // handle is gone.
    EXPECT_EQ(Platform::factsOf(path, false).kind, Platform::Kind::Missing);
}

TEST_F(PlatformFiles, AnOpenFileIsNoLongerAtItsPathOnceAnotherTakesIt) {
    const std::string path = put("rec", "first");
    const int fd = Platform::openToRead(path);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(Platform::isFileAt(fd, path));
    EXPECT_TRUE(Platform::moveWithoutReplacing(path, folder + "/moved"));
    // Makes a different file under the old name. isFileAt() must compare the files themselves, not
    // the names: `fd` still belongs to "first", now at "moved".
    put("rec", "second");
    EXPECT_FALSE(Platform::isFileAt(fd, path));
    EXPECT_TRUE(Platform::isFileAt(fd, folder + "/moved"));
    ::close(fd);
}

TEST_F(PlatformFiles, UniqueNamesKeepTheirSuffixAndAreNew) {
    // Both calls start from the same pattern, so only makeUnique() can make the names differ. The
    // 4 passed to it is the length of ".png", the part after the X's that must stay.
    std::string first = folder + "/shot.png.partial-XXXXXX.png", second = first;
    const int a = Platform::makeUnique(first, 4), b = Platform::makeUnique(second, 4);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.substr(name.size() - 4), ".png");
        EXPECT_EQ(name.find("XXXXXX"), std::string::npos) << name;
    }
    // Translation would turn each "\n" into "\r\n" and these 3 bytes into 5, which the contents
    // and the size below would show.
    ASSERT_EQ(::write(a, "\n\r\n", 3), 3);  // no newline translation
    ::close(a);
    ::close(b);
    EXPECT_EQ(read(first), "\n\r\n");
    EXPECT_EQ(Platform::factsOf(first, true).size, 3u);
}

TEST_F(PlatformFiles, FactsTellFilesFoldersAndWhatIsMissing) {
    const std::string file = put("file", "12345");
    const Platform::Facts facts = Platform::factsOf(file, false);
    EXPECT_EQ(facts.kind, Platform::Kind::Regular);
    EXPECT_EQ(facts.size, 5u);
    EXPECT_GT(facts.modified, 0);
    EXPECT_EQ(Platform::factsOf(folder, true).kind, Platform::Kind::Folder);
    // Missing has to come with ENOENT in errno, cleared here so that an earlier error cannot pass
    // for it.
    errno = 0;
    EXPECT_EQ(Platform::factsOf(folder + "/none", true).kind, Platform::Kind::Missing);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_FALSE(Platform::makeFolder(folder));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_LT(Platform::openToRead(folder + "/none"), 0);
}

// What the game says of a file names it as the system writes paths (a
// backslash between folders on Windows), whatever "/" the game joined it with.
TEST_F(PlatformFiles, MessagesNameFilesAsTheSystemWritesThem) {
    const std::string missing = folder + "/missing.qmreplay";
    std::string contents, error;
    EXPECT_FALSE(UserFiles::readWhole(missing, contents, error));
    // The leading space and the colon after it make sure the path appears whole, in the system's
    // form, within the message.
    EXPECT_NE(error.find(" " + Platform::shownPath(missing) + ": "), std::string::npos) << error;

    const std::string junk = put("junk.qmreplay", "not a replay at all");
    ReplayData replay;
    EXPECT_FALSE(ReplayFile::load(junk, replay, error));
    // rfind() from position 0 can only match at the start, so this message has to begin with the
    // path.
    EXPECT_EQ(error.rfind(Platform::shownPath(junk) + ": ", 0), 0u) << error;
}

TEST(PlatformFolders, ThePlayersFoldersAreNamedForTheGame) {
    for (const std::string& folder : {Platform::configFolder(), Platform::dataFolder(), Platform::picturesFolder(),
                                      Platform::videosFolder()}) {
        ASSERT_FALSE(folder.empty());
        // Takes the last part of the path, "quillmarsh" from "/home/p/.config/quillmarsh". With no
        // separator, npos + 1 is 0 and the whole name is compared.
        const std::string last = folder.substr(folder.find_last_of(Platform::kSeparators) + 1);
        EXPECT_TRUE(last == "quillmarsh" || last == "Quillmarsh") << folder;
    }
    const std::string program = Platform::programFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(Platform::factsOf(program, true).kind, Platform::Kind::Folder) << program;
}

}  // namespace
