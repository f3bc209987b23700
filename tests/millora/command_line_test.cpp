/*
 * Checks the three command-line helpers. The first joins arguments behind one blank each. The
 * second rebuilds a file path that arrived split at its blanks. The third hands a command line on,
 * with relative paths made absolute against the sender's folder.
 */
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

TEST(CommandLine, HandOffMakesARelativeFileAbsoluteAgainstTheSendersFolder) {
    EXPECT_EQ(HandOffCommandLine({"jobs/my", "job.tap"}, "/home/a"), " /home/a/jobs/my job.tap");
    // "../b.tap" from /home/a/x is expected as /home/a/b.tap, so the result is a cleaned path, not
    // the raw joined text.
    EXPECT_EQ(HandOffCommandLine({"../b.tap"}, "/home/a/x"), " /home/a/b.tap");
    EXPECT_EQ(HandOffCommandLine({"/abs/c.tap"}, "/home/a"), " /abs/c.tap");
    // No arguments give an empty string with no leading blank, the same as the joiner gives.
    EXPECT_EQ(HandOffCommandLine({}, "/home/a"), QString());
}
