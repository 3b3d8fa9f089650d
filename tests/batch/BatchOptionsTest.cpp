/*
 * Tests the command line parser alone, without starting the program. Parse hands the words,
 * without a program name, to ParseCommandLine, and the tests compare the Options, Help and Error
 * that come back. Where many options are compared, Error is asserted empty first, so that a
 * refused line ends the test with its reason.
 */
#include "batch/BatchOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorv {
namespace {

// The words are views of string literals in these tests, so they stay valid after the vector is
// gone.
CommandLine Parse(std::vector<std::string_view> words) {
    return ParseCommandLine(words);
}

TEST(BatchOptions, Defaults) {
    const CommandLine line = Parse({"m.frm"});
    ASSERT_EQ(line.Error, "");
    EXPECT_FALSE(line.Help);
    EXPECT_EQ(line.Options.FormulaFile, "m.frm");
    EXPECT_TRUE(line.Options.ValuesFiles.empty());
    EXPECT_TRUE(line.Options.BoundsFiles.empty());
    EXPECT_EQ(line.Options.LogFile, "parse.log");
    EXPECT_FALSE(line.Options.PrintModel);
    EXPECT_EQ(line.Options.Calls, 100);
    EXPECT_FALSE(line.Options.Steps.has_value());
    EXPECT_TRUE(line.Options.ContinueOnUndefined);
    EXPECT_FALSE(line.Options.CsvFile.has_value());
    EXPECT_FALSE(line.Options.ValuesWindow);
}

// Repeated --values and --bounds gather their files in the order given, while a repeated --calls
// replaces the earlier number: 5 and then 7 leaves 7. That last one also shows that options after
// the formula file still count.
TEST(BatchOptions, ValuesAsNextWordOrAfterEquals) {
    const CommandLine line =
        Parse({"--values", "a.val", "--bounds=b.bou", "--values=c.val", "--calls=5", "--steps",
               "30", "--on-undefined", "no", "--csv", "-", "--log=l.log", "--print-model",
               "--values-window", "--bounds", "-", "m.frm", "--calls", "7"});
    ASSERT_EQ(line.Error, "");
    EXPECT_EQ(line.Options.ValuesFiles, (std::vector<std::string>{"a.val", "c.val"}));
    EXPECT_EQ(line.Options.BoundsFiles, (std::vector<std::string>{"b.bou", "-"}));
    EXPECT_EQ(line.Options.Calls, 7);
    EXPECT_EQ(line.Options.Steps, 30);
    EXPECT_FALSE(line.Options.ContinueOnUndefined);
    EXPECT_EQ(line.Options.CsvFile, "-");
    EXPECT_EQ(line.Options.LogFile, "l.log");
    EXPECT_TRUE(line.Options.PrintModel);
    EXPECT_TRUE(line.Options.ValuesWindow);
    EXPECT_EQ(line.Options.FormulaFile, "m.frm");
}

// A word that follows an option needing a value is taken as the value even when it begins with
// dashes, as --odd.csv does.
TEST(BatchOptions, DashIsAFileAndDoubleDashEndsTheOptions) {
    EXPECT_EQ(Parse({"-"}).Options.FormulaFile, "-");
    EXPECT_EQ(Parse({"--", "--odd.frm"}).Options.FormulaFile, "--odd.frm");
    EXPECT_EQ(Parse({"--csv", "--odd.csv", "m.frm"}).Options.CsvFile, "--odd.csv");
}

// --bogus would be an error by itself; after --help it is not reported.
TEST(BatchOptions, HelpWinsOverWhatFollows) {
    const CommandLine line = Parse({"--calls", "3", "--help", "--bogus"});
    EXPECT_TRUE(line.Help);
    EXPECT_EQ(line.Error, "");
}

} // namespace
} // namespace zorv
