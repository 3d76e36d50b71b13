#include "PresentLog.h"

#include "Printed.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// One line a frame, in order, and the file appears whole, only once the log
// is done: until then only its temporary file is there, beside it.
TEST(PresentLog, WritesOneLineAFrameAndAppearsWhole) {
    ScratchFolder scratch;
    const std::string path = scratch.path + "/present.log";
    std::string expected;
    const Printed said = printedBy([&] {
        PresentLog log(path);
        ASSERT_TRUE(log.logging());
        // Enough frames to pass the buffer's size: written as it goes.
        for (std::uint64_t pass = 1; pass <= 5000; ++pass) {
            const std::int64_t time = 1000000000000 + static_cast<std::int64_t>(pass) * 16666667;
            log.frameShown(pass, time);
            expected += std::to_string(pass) + " " + std::to_string(time) + "\n";
        }
        const std::vector<std::string> during = scratch.entries();
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].rfind("present.log.partial-", 0), 0u) << during[0];
        const std::string sofar = contentsOf(scratch.path + "/" + during[0]);
        EXPECT_FALSE(sofar.empty()) << "nothing written as it went";
        EXPECT_EQ(expected.compare(0, sofar.size(), sofar), 0) << "not the first lines";
    });
    EXPECT_EQ(said.out + said.err, "");
    EXPECT_EQ(contentsOf(path), expected);
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"present.log"});
}

// A log that cannot be made is said in one line; the frames are then let go.
TEST(PresentLog, AFileThatCannotBeMadeIsSaidOnce) {
    ScratchFolder scratch;
    const std::string path = scratch.path + "/no such folder/present.log";
    const Printed said = printedBy([&] {
        PresentLog log(path);
        EXPECT_FALSE(log.logging());
        for (int pass = 1; pass <= 100; ++pass) log.frameShown(pass, pass);
    });
    EXPECT_EQ(said.out, "");
    EXPECT_EQ(said.err, errorLine("Present log not written: cannot write in the folder of " + path +
                                  ": No such file or directory"));
    EXPECT_TRUE(scratch.entries().empty());
}

// No path, no log, and nothing said.
TEST(PresentLog, NoPathLogsNothing) {
    const Printed said = printedBy([] {
        PresentLog log("");
        EXPECT_FALSE(log.logging());
        log.frameShown(1, 1);
    });
    EXPECT_EQ(said.out + said.err, "");
}
