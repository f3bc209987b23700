#include "command_line.h"

#include <gtest/gtest.h>

using namespace millora;

TEST(CommandLine, JoinsEachArgumentBehindOneBlank) {
    EXPECT_EQ(JoinCommandLineArguments({}), QString());
    EXPECT_EQ(JoinCommandLineArguments({"/home/a/job.tap"}), " /home/a/job.tap");
    // A path with blanks that arrived unquoted comes back whole.
    EXPECT_EQ(JoinCommandLineArguments({"/home/a/my", "job.tap"}), " /home/a/my job.tap");
}

TEST(CommandLine, FileToLoadKeepsBlanksOfASplitPath) {
    EXPECT_EQ(CommandLineFileToLoad({"/home/a/my", "job.tap"}), "/home/a/my job.tap");
    EXPECT_EQ(CommandLineFileToLoad({}), QString());
}
