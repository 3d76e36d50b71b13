/*
 * Checks which folders the game's files go to, and that writing and reading them either works
 * whole or fails with a reason. The folder tests are tables: each row sets environment variables,
 * in two of them with a user-dirs.dirs file to read, and compares the resulting paths as text, so
 * the folders named need not exist. The variables belong to the whole process, so each row sets
 * them through a ScopedEnvironment that puts them back before the next row. Files are real ones,
 * kept in a ScratchFolder that goes when its scope ends.
 */
#include "ScopedEnvironment.h"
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

// Reads without UserFiles, so that a mistake in readWhole() cannot hide one in writeAtomically().
// A file that cannot be opened reads as empty.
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
    // Null unsets a variable and "" sets it empty; both fall back to HOME, as does a relative XDG
    // path. Without an absolute HOME the answer is an empty name, not a folder relative to the
    // current one.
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
        ScopedEnvironment env;
        env.set("XDG_CONFIG_HOME", c.xdg);
        // Both variables get the same value, which is why "/x" gives "/x/quillmarsh" for the
        // configuration and the data alike.
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(UserFiles::configFolder(), c.config) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(UserFiles::dataFolder(), c.data) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(UserFiles, WritesReplaceTheFileWholeAndLeaveNoTemporaryBehind) {
    ScratchFolder scratch;
    // Neither a nor b exists yet, so makeFolders() has to make the parent too.
    const std::string folder = scratch.path + "/a/b";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;  // already there
    const std::string file = folder + "/settings.ini";
    ASSERT_TRUE(UserFiles::writeAtomically(file, "first\n", error)) << error;
    // Goes over the 6 bytes of "first\n": the file must then hold exactly the 100000 new ones,
    // nothing appended or left over.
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
    std::ofstream(blocker) << "old";
    std::string error;
    EXPECT_FALSE(UserFiles::makeFolders(blocker + "/sub", error));
    EXPECT_NE(error.find(blocker), std::string::npos) << error;
    EXPECT_FALSE(UserFiles::writeAtomically(blocker + "/sub/x.ini", "new", error));
    // An empty name is what the folder functions return when there is no home, so it must be
    // refused and not taken for the current folder.
    EXPECT_FALSE(UserFiles::makeFolders("", error));
    std::string read;
    EXPECT_FALSE(UserFiles::readWhole(scratch.path + "/missing", read, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    // POSIX lets a folder be opened for reading and fails only the read itself, so readWhole() has
    // to check more than the open.
    EXPECT_FALSE(UserFiles::readWhole(scratch.path, read, error));  // a folder
    // A rename onto a folder fails after the temporary was written: it goes.
    const std::string folderInTheWay = scratch.path + "/dir";
    ::mkdir(folderInTheWay.c_str(), 0700);
    EXPECT_FALSE(UserFiles::writeAtomically(folderInTheWay, "new", error));
    EXPECT_EQ(contentsOf(blocker), "old");
    EXPECT_EQ(scratch.entries().size(), 2u);  // file and dir, no temporary
}

// user-dirs.dirs as xdg-user-dirs writes it names the folders; anything only
// a shell could make sense of leaves the folder in the home folder.
TEST(UserFiles, PicturesAndVideosFoldersComeFromUserDirs) {
    struct Case {
        const char* what;
        const char* userDirs;  // the file's contents, or none
        const char* pictures;
        const char* videos;
    };
    // What a row expects when its file gives no usable folder for a key: the English name below
    // HOME, with the game's own folder added.
    const char* const pictures = "/home/p/Pictures/Quillmarsh";
    const char* const videos = "/home/p/Videos/Quillmarsh";
    // The two keys are judged apart: in the escapes row only pictures has a line, so videos keeps
    // its default. An escaped quote, dollar, backslash or backtick loses its backslash, while \x
    // keeps it. $HOMEDIR is not $HOME followed by text. In the last row "Art" is unreadable, so
    // "/second" stands, but "$HOME" is readable and means turned off, so it overrides "/first" and
    // brings the default back.
    const Case cases[] = {
        {"no file", nullptr, pictures, videos},
        {"as xdg-user-dirs writes it",
         "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n",
         "/home/p/Bilder/Quillmarsh", "/home/p/Filme/Quillmarsh"},
        {"absolute, a trailing slash, no last newline",
         "XDG_PICTURES_DIR=\"/srv/art/\"\nXDG_VIDEOS_DIR=\"/\"", "/srv/art/Quillmarsh", "/Quillmarsh"},
        {"blanks, a comment after, CR LF",
         "  XDG_PICTURES_DIR = \"$HOME/my art\"  # mine\r\n\tXDG_VIDEOS_DIR=\"/v\"\r\n",
         "/home/p/my art/Quillmarsh", "/v/Quillmarsh"},
        {"escapes as in a shell", R"(XDG_PICTURES_DIR="$HOME/\"q\" \$5 \\ \x \`")",
         "/home/p/\"q\" $5 \\ \\x `/Quillmarsh", videos},
        {"commented out, or other keys",
         "#XDG_PICTURES_DIR=\"/no\"\nXDG_PICTURES_DIRS=\"/no\"\nMY_XDG_VIDEOS_DIR=\"/no\"\n", pictures,
         videos},
        {"relative or empty", "XDG_PICTURES_DIR=\"Art\"\nXDG_VIDEOS_DIR=\"\"\n", pictures, videos},
        {"other variables", "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/art\"\nXDG_VIDEOS_DIR=\"$HOMEDIR/v\"\n",
         pictures, videos},
        {"a variable or a command further on",
         "XDG_PICTURES_DIR=\"$HOME/$USER\"\nXDG_VIDEOS_DIR=\"$HOME/`id -u`\"\n", pictures, videos},
        {"unterminated or unquoted", "XDG_PICTURES_DIR=\"$HOME/Art\nXDG_VIDEOS_DIR=$HOME/Clips\n",
         pictures, videos},
        {"more after the quotes", "XDG_PICTURES_DIR=\"/a\" \"/b\"\nXDG_VIDEOS_DIR=\"/a\"/b\n", pictures,
         videos},
        {"the home folder itself: turned off", "XDG_PICTURES_DIR=\"$HOME/\"\nXDG_VIDEOS_DIR=\"/home/p\"\n",
         pictures, videos},
        {"the last readable line of a key decides",
         "XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"\nXDG_PICTURES_DIR=\"Art\"\n"
         "XDG_VIDEOS_DIR=\"/first\"\nXDG_VIDEOS_DIR=\"$HOME\"\n",
         "/second/Quillmarsh", videos},
    };
    for (const Case& c : cases) {
        ScratchFolder config;
        // Lies directly in the folder XDG_CONFIG_HOME names, not in the game's own below it.
        // Binary keeps the CR LF row as written.
        if (c.userDirs) std::ofstream(config.path + "/user-dirs.dirs", std::ios::binary) << c.userDirs;
        // Declared after `config`, so the variables are restored before the folder they point to
        // is removed.
        ScopedEnvironment env;
        env.set("HOME", "/home/p");
        env.set("XDG_CONFIG_HOME", config.path.c_str());
        // The file differs from row to row within one process, so an answer remembered from an
        // earlier call would fail here.
        EXPECT_EQ(UserFiles::picturesFolder(), c.pictures) << c.what;
        EXPECT_EQ(UserFiles::videosFolder(), c.videos) << c.what;
    }
}

TEST(UserFiles, UserDirsIsReadFromTheXdgConfigFolder) {
    ScratchFolder home;
    const std::string config = home.path + "/.config";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(config, error)) << error;
    // One file serves every row: pictures depends on HOME and videos does not, so the results tell
    // where the file was found apart from what $HOME stood for.
    std::ofstream(config + "/user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/Art\"\nXDG_VIDEOS_DIR=\"/srv/clips\"\n";
    // The expected paths are strings because they are built from the scratch folder's name. The
    // pointers reach into `home` and `config`, which outlive the table.
    struct Case {
        const char* what;
        const char* home;
        const char* xdgConfigHome;
        std::string pictures, videos;
    };
    // In the third row the file is found through XDG_CONFIG_HOME while $HOME/Art follows HOME to
    // /home/p/Art. Without HOME that line has no meaning and there is no default either, so
    // pictures is empty while /srv/clips still holds.
    const Case cases[] = {
        {"below HOME", home.path.c_str(), nullptr, home.path + "/Art/Quillmarsh", "/srv/clips/Quillmarsh"},
        {"a relative XDG_CONFIG_HOME is ignored", home.path.c_str(), "config",
         home.path + "/Art/Quillmarsh", "/srv/clips/Quillmarsh"},
        {"XDG_CONFIG_HOME, another HOME", "/home/p", config.c_str(), "/home/p/Art/Quillmarsh",
         "/srv/clips/Quillmarsh"},
        {"no HOME: an absolute folder only", nullptr, config.c_str(), "", "/srv/clips/Quillmarsh"},
        {"neither", nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env;
        env.set("HOME", c.home);
        env.set("XDG_CONFIG_HOME", c.xdgConfigHome);
        EXPECT_EQ(UserFiles::picturesFolder(), c.pictures) << c.what;
        EXPECT_EQ(UserFiles::videosFolder(), c.videos) << c.what;
    }
}
