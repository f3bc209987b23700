// The library log: its first line, its bound and writers on other threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "diz/core/library_log.h"

using namespace diz;

// The process-wide log's first line starts with the library name text and carries more text after
// the trailing "at ".
TEST(LibraryLog, FirstLineNamesTheLibrary) {
    const std::vector<std::string> lines = LibraryLog().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("DIZ.dll 1.1.22 at ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("DIZ.dll 1.1.22 at ").size());
}

// A log bounded to 5 keeps its first line and drops the oldest after it: of 20 lines it holds 0
// and 16 to 19.
TEST(LibraryLog, KeepsTheFirstAndTheMostRecentLines) {
    TLibraryLog log(5);
    for (int i = 0; i < 20; ++i)
        log.Add("line " + std::to_string(i));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "line 0");
    EXPECT_EQ(lines[1], "line 16");
    EXPECT_EQ(lines[4], "line 19");
}

// 2000 lines from four threads plus "first" leave exactly the bound of 100, with the first line
// still in front.
TEST(LibraryLog, WritersOnSeveralThreads) {
    TLibraryLog log(100);
    log.Add("first");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i)
                log.Add("t" + std::to_string(t) + " " + std::to_string(i));
        });
    for (std::thread& w : writers)
        w.join();
    EXPECT_EQ(log.Count(), 100u);
    EXPECT_EQ(log.Lines().front(), "first");
}
