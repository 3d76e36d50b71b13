/*
 * Runs ExportProgress against a temporary file and reads back what it wrote. Without a terminal it
 * must print separate lines, one per tenth; on a terminal it must redraw a single line with
 * carriage returns and end it once.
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
        // Switching one stream from writing to reading needs a flush or a reposition in between,
        // and reading has to start at the beginning.
        std::fflush(file);
        std::rewind(file);
        std::string out;
        for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
        return out;
    }
};

TEST(ExportProgress, AwayFromATerminalSaysOneLineAtEachTenth) {
    Written out;
    ASSERT_NE(out.file, nullptr);
    ExportProgress progress(1000, 300, 60, false, out.file);
    // Frames come at 3/7 of the passes: pass 100 gives 300 / 7 = 42 in whole numbers, the 42/300
    // expected below, and pass 700 reaches all 300.
    for (std::uint64_t pass = 1; pass <= 1000; ++pass) progress.update(pass, pass > 700 ? 300 : pass * 3 / 7);
    progress.finish();
    const std::string text = out.text();
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 10u) << text;
    EXPECT_EQ(text.rfind("Exporting:  10 %  42/300 frames", 0), 0u) << text;
    EXPECT_NE(text.find("Exporting: 100 %  300/300 frames"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ExportProgress, OnATerminalRedrawsOneBarAndEndsItsLine) {
    Written out;
    ASSERT_NE(out.file, nullptr);
    ExportProgress progress(50, 50, 60, true, out.file);
    for (std::uint64_t pass = 1; pass <= 50; ++pass) progress.update(pass, pass);
    progress.finish();
    const std::string text = out.text();
    EXPECT_EQ(text.rfind("\r[", 0), 0u) << text;
    EXPECT_NE(text.find("[##############################] 100 %  50/50 frames"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, redrawn in place";
}

TEST(ExportProgress, TellsTimeAsAClock) {
    struct Case { double seconds; const char* shown; };
    // Fractions are cut off, not rounded: 527.45 s is 8 * 60 + 47 and shows 8:47. Hours appear
    // only when needed, and negative times show as zero.
    for (const Case c : {Case{0, "0:00"}, Case{59.9, "0:59"}, Case{61, "1:01"}, Case{527.45, "8:47"},
                         Case{3661, "1:01:01"}, Case{-3, "0:00"}})
        EXPECT_EQ(ExportProgress::clock(c.seconds), c.shown) << c.seconds;
}

}  // namespace
