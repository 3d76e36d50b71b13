/*
 * Checks how export progress is worded and written, by sending its output to a temporary file and
 * reading the bytes back. One test gives a fresh progress a single pass count and compares the
 * line, bar and percentage it returns. The other two feed it a whole run, pass by pass from none
 * to all, call finish, and only then read the file: once as plain lines, once as a bar redrawn in
 * place.
 */
#include "ExportProgress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What the progress wrote into a file standing in for standard output.
struct Written {
    std::FILE* file = std::tmpfile();
    ~Written() { std::fclose(file); }
    std::string text() {
        // A stream just written to must be flushed or repositioned before it is read; the rewind
        // also makes the reading start at the first byte.
        std::fflush(file);
        std::rewind(file);
        std::string out;
        // An int holds EOF apart from every byte value, which a char could not.
        for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
        return out;
    }
};

// The count, the percentage and the bar all tell passes played of passes to
// play, each rounded down: 100 % and a full bar only at the very end.
TEST(ExportProgress, CountPercentageAndBarTellTheSamePasses) {
    struct Case { std::uint64_t played, passes; const char* line; int filled; };
    // Several cases sit on either side of a step: 316 * 100 / 31647 is still 0 and 317 gives 1,
    // while 1055 * 30 / 31647 is the first to fill a mark of the bar.
    const Case cases[] = {
        {0, 31647, "  0 %  0/31647 passes", 0},
        {1, 31647, "  0 %  1/31647 passes", 0},
        {316, 31647, "  0 %  316/31647 passes", 0},
        {317, 31647, "  1 %  317/31647 passes", 0},
        {1055, 31647, "  3 %  1055/31647 passes", 1},
        {6330, 31647, " 20 %  6330/31647 passes", 6},
        {31646, 31647, " 99 %  31646/31647 passes", 29},
        {31647, 31647, "100 %  31647/31647 passes", 30},
        {40000, 31647, "100 %  31647/31647 passes", 30},  // never past the end
        {2, 3, " 66 %  2/3 passes", 20},
        // 0.29 * 100 and 0.57 * 100 fall just short of 29 and 57 in floating point.
        {29, 100, " 29 %  29/100 passes", 8},
        {57, 100, " 57 %  57/100 passes", 17},
        {1, 1, "100 %  1/1 passes", 30},
        {0, 100000000, "  0 %  0/100000000 passes", 0},
        {99999999, 100000000, " 99 %  99999999/100000000 passes", 29},
    };
    for (const Case& c : cases) {
        Written out;
        ExportProgress told(c.passes, 60, false, out.file);
        told.update(c.played);
        // The speed and the time left follow once the export has run a while.
        const std::string line = told.line(), count = c.line;
        EXPECT_EQ(line.substr(0, count.size()), count) << c.played << "/" << c.passes;
        // Whatever follows the count must be set off by a space, so a longer word or number cannot
        // pass as a match.
        EXPECT_TRUE(line.size() == count.size() || line[count.size()] == ' ') << line;
        EXPECT_EQ(told.bar(), "[" + std::string(static_cast<std::size_t>(c.filled), '#') +
                                  std::string(static_cast<std::size_t>(ExportProgress::kBarWidth - c.filled), '.') +
                                  "]")
            << c.played << "/" << c.passes;
        // atoi skips the padding and stops at the space before the sign: "  3 %" gives 3.
        EXPECT_EQ(told.percent(), std::atoi(c.line)) << c.played << "/" << c.passes;
    }
}

TEST(ExportProgress, AwayFromATerminalSaysALineAtEachTenthFromNoneToAll) {
    Written out;
    ASSERT_NE(out.file, nullptr);
    ExportProgress progress(1000, 60, false, out.file);
    for (std::uint64_t pass = 0; pass <= 1000; ++pass) progress.update(pass);
    progress.finish();
    const std::string text = out.text();
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // 0, 10, and so on to 100 % make eleven, so finish must not repeat the last line.
    EXPECT_EQ(lines, 11u) << text;
    EXPECT_EQ(text.rfind("Exporting:   0 %  0/1000 passes\n", 0), 0u) << text;
    EXPECT_NE(text.find("Exporting:  10 %  100/1000 passes"), std::string::npos) << text;
    EXPECT_NE(text.find("Exporting: 100 %  1000/1000 passes"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ExportProgress, OnATerminalRedrawsOneBarFromEmptyToFullAndEndsItsLine) {
    Written out;
    ASSERT_NE(out.file, nullptr);
    ExportProgress progress(50, 60, true, out.file);
    for (std::uint64_t pass = 0; pass <= 50; ++pass) progress.update(pass);
    progress.finish();
    const std::string text = out.text();
    // The closing escape erases the rest of the row, so a shorter redraw leaves nothing of a
    // longer one behind.
    EXPECT_EQ(text.rfind("\r[..............................]   0 %  0/50 passes\033[K", 0), 0u) << text;
    EXPECT_NE(text.find("\r[##############################] 100 %  50/50 passes"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, redrawn in place";
}

}  // namespace
