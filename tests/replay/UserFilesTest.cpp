/*
 * Checks where UserFiles puts its folders and how it makes, writes and reads files, against the
 * real environment and file system. The folder test sets variables through Environment, whose
 * destructor puts the old ones back, so the tests after it see the process as it was. The file
 * tests work inside a ScratchFolder and read results back with contentsOf, so a write is not
 * judged by UserFiles' own reader alone.
 */
#include "ScratchFolder.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Sets or unsets environment variables for one test, restoring them after.
class Environment {
public:
    // A null `value` unsets the variable. The old value is copied before the change, since setenv
    // may invalidate the pointer getenv returned.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old != nullptr, old ? old : ""});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Newest first, so a name set twice ends at its original: with HOME at /r, set to /a and then
    // /b, the saved values are /r and /a, and undoing puts back /a, then /r.
    ~Environment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->wasSet)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        // Tells a variable that was unset from one set to the empty string; `value` is empty for
        // both.
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved;
};

// A file that cannot be opened gives an empty string, not a failure.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(UserFiles, FoldersFollowTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* config;
        const char* data;
    };
    // Each row's `xdg` goes into both XDG variables, so an absolute one gives the same folder
    // twice. Unset, empty or relative, it falls back to HOME, and without an absolute HOME both
    // folders are empty.
    const Case cases[] = {
        {"/x", "/home/p", "/x/quillmarsh", "/x/quillmarsh"},
        {nullptr, "/home/p", "/home/p/.config/quillmarsh", "/home/p/.local/share/quillmarsh"},
        {"", "/home/p", "/home/p/.config/quillmarsh", "/home/p/.local/share/quillmarsh"},
        {"relative/dir", "/home/p", "/home/p/.config/quillmarsh",
         "/home/p/.local/share/quillmarsh"},
        {nullptr, nullptr, "", ""},
        {nullptr, "not/absolute", "", ""},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so one row's variables are undone before the next begins.
        Environment env;
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(UserFiles::configFolder(), c.config) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(UserFiles::dataFolder(), c.data) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(UserFiles, WritesReplaceTheFileWholeAndLeaveNoTemporaryBehind) {
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/a/b";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;  // already there
    const std::string file = folder + "/settings.ini";
    ASSERT_TRUE(UserFiles::writeAtomically(file, "first\n", error)) << error;
    ASSERT_TRUE(UserFiles::writeAtomically(file, std::string(100000, 'x'), error)) << error;
    EXPECT_EQ(contentsOf(file), std::string(100000, 'x'));
    std::string read;
    ASSERT_TRUE(UserFiles::readWhole(file, read, error)) << error;
    EXPECT_EQ(read.size(), 100000u);
    EXPECT_EQ(scratch.entries().size(), 1u);  // only a/
}

// Tests run as root, which no permission stops: a file standing where a
// folder should be is what makes these fail.
TEST(UserFiles, FailuresSayWhyAndLeaveTheOldFileAsItWas) {
    ScratchFolder scratch;
    const std::string blocker = scratch.path + "/file";
    // The unnamed stream closes at the end of this statement, so "old" is on disk before the calls
    // below.
    std::ofstream(blocker) << "old";
    std::string error;
    EXPECT_FALSE(UserFiles::makeFolders(blocker + "/sub", error));
    EXPECT_NE(error.find(blocker), std::string::npos) << error;
    EXPECT_FALSE(UserFiles::writeAtomically(blocker + "/sub/x.ini", "new", error));
    EXPECT_FALSE(UserFiles::makeFolders("", error));
    std::string read;
    EXPECT_FALSE(UserFiles::readWhole(scratch.path + "/missing", read, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(UserFiles::readWhole(scratch.path, read, error));  // a folder
    // A rename onto a folder fails after the temporary was written: it goes.
    const std::string folderInTheWay = scratch.path + "/dir";
    ::mkdir(folderInTheWay.c_str(), 0700);
    EXPECT_FALSE(UserFiles::writeAtomically(folderInTheWay, "new", error));
    // The failed calls that went through this file as if it were a folder must not have touched
    // it.
    EXPECT_EQ(contentsOf(blocker), "old");
    EXPECT_EQ(scratch.entries().size(), 2u);  // file and dir, no temporary
}
