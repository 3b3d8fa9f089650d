// zorv-explore loads its files as zorv-batch does: the diagnostics before the messages of
// each load, and a read that fails stops the tool before anything is computed.

#include "../batch/ToolFixtures.h"
#include "ExploreProcess.h"
#include "batch/BatchPlot.h"

#include <gtest/gtest.h>

#include <regex>

namespace zorv::test {
namespace {

class ExploreLoading : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFindingsFiles(Dir);
        Dir.Write("part.val", "X = 1\n");
        std::string many;
        for (int i = 0; i < 1500; ++i)
            many += "Q = 1\n";
        Dir.Write("many.val", many);
    }
    ToolDir Dir;
};

TEST_F(ExploreLoading, DiagnosticsComeBeforeTheMessagesOfTheirLoad) {
    struct Case {
        const char* What;
        std::vector<std::string> Words;
        std::vector<std::string> Err; // the lines of standard error, in order
        int Status;
    };
    const Case cases[] = {
        {"formula errors, the note and the specified line",
         {"fixed", "bad.frm"},
         Then(BadFormulasFindings,
              {ParseLogNote, "Errors in file with formulas, see PARSE.LOG for details"}),
         1},
        {"refused values lines, and the values missing after the last file",
         {"fixed", "--values", "refused.val", "good.frm"},
         RefusedValuesAloneErr,
         2},
        {"a value missing after the last --set",
         {"fixed", "--values", "part.val", "--set", "X=2", "--set", "b=1", "good.frm"},
         {"Not all initial values are defined", "Not all initial values are defined",
          "--set:2: error: unknown name 'B': the model has no variable or constant of that name",
          "--set:2: error: no value for the constant A: add a line A = ... to an initial values "
          "file",
          "Error while loading initial values", "Not all initial values are defined",
          "Initial state is undefined"},
         2},
        {"bounds lines that fit no form, and the step limit in force",
         {"fixed", "--values", "good.val", "--bounds", "bounds.bou", "--box", "-1:1", "--starts",
          "4", "good.frm"},
         BoundsFindings,
         0},
        {"a clean load says nothing",
         {"fixed", "--values", "good.val", "--box", "-1:1", "--starts", "4", "good.frm"},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // --quiet-diagnostics (after the command) leaves the messages alone, in the same order.
        ExpectFindings([this](const std::vector<std::string>& words) { return Dir.Explore(words); },
                       c.Words, 1, c.Err, c.Status);
    }
}

// The same findings, in the same words, as zorv-batch gives for the same files.
TEST_F(ExploreLoading, TheDiagnosticsAreZorvBatchs) {
    for (const std::vector<std::string>& load :
         {std::vector<std::string>{"bad.frm"},
          std::vector<std::string>{"--values", "refused.val", "--values", "good.val", "--bounds",
                                   "bounds.bou", "good.frm"},
          // The first 1000 and the note that counts the rest.
          std::vector<std::string>{"--values", "good.val", "--values", "many.val", "good.frm"}}) {
        std::vector<std::string> words = {"fixed", "--box", "-1:1", "--starts", "4"};
        words.insert(words.end(), load.begin(), load.end());
        const ToolResult explore = Dir.Explore(words);
        std::vector<std::string> batchWords = {"--calls", "1"};
        batchWords.insert(batchWords.end(), load.begin(), load.end());
        const ToolResult batch = Dir.Batch(batchWords);
        EXPECT_EQ(explore.Err.substr(0, explore.Err.find("\nError while")),
                  batch.Err.substr(0, batch.Err.find("\nError while")));
        std::vector<std::string> diagnostics;
        for (const std::string& line : SplitLines(batch.Err))
            if (std::regex_match(line, DiagnosticForm))
                diagnostics.push_back(line);
        std::vector<std::string> exploreDiagnostics;
        for (const std::string& line : SplitLines(explore.Err))
            if (std::regex_match(line, DiagnosticForm))
                exploreDiagnostics.push_back(line);
        EXPECT_FALSE(diagnostics.empty());
        EXPECT_EQ(exploreDiagnostics, diagnostics);
        if (load.size() > 3 && load[3] == "many.val") {
            ASSERT_EQ(diagnostics.size(), 1001u);
            EXPECT_EQ(diagnostics.back(), "note: and 500 more findings in many.val");
        }
    }
}

// A --set line longer than 255 characters is cut as a values file's line is, with the same
// warning: the same as the same line as the last line of a values file.
TEST_F(ExploreLoading, ALongSetLineIsCutAsTheLineOfAValuesFileIs) {
    const std::vector<std::string> command = {"fixed", "--box",    "-1:1",    "--starts",
                                              "4",     "--values", "part.val"};
    const auto with = [&](const std::vector<std::string>& load) {
        std::vector<std::string> words = command;
        words.insert(words.end(), load.begin(), load.end());
        words.push_back("good.frm");
        return Dir.Explore(words);
    };
    const ToolResult seven = with({"--set", "a=7"});
    ASSERT_EQ(seven.Status, 0);
    for (const std::size_t length : {254, 255, 256, 300}) {
        SCOPED_TRACE(length);
        const std::string line = "a=" + std::string(length - 3, ' ') + "7";
        Dir.Write("long.val", line + "\n");
        const ToolResult filed = with({"--values", "long.val"});
        const ToolResult set = with({"--set", line});
        EXPECT_EQ(set.Status, filed.Status);
        EXPECT_EQ(set.Out, filed.Out);
        std::string filedErr = filed.Err;
        for (std::size_t at; (at = filedErr.find("long.val:")) != std::string::npos;)
            filedErr.replace(at, 9, "--set:");
        EXPECT_EQ(set.Err, filedErr);
        if (length <= 255) {
            EXPECT_EQ(set.Status, 0);
            EXPECT_EQ(set.Out, seven.Out);
            EXPECT_EQ(set.Err, seven.Err);
        } else {
            EXPECT_EQ(set.Status, 2);
            EXPECT_NE(set.Err.find("\n--set:1:256: warning: the line is longer than 255 "
                                   "characters: the rest of it is not read\n--set:1: error: no "
                                   "value after the '='\n"),
                      std::string::npos)
                << set.Err;
        }
    }
}

// What could not reach standard output, or standard error, gives 66, as in zorv-batch; and an
// output file never takes the place of a closed standard error.
TEST(ExploreStreams, ThatFailAreReported) {
    ToolDir dir;
    const ToolResult help = dir.Run(ZORV_EXPLORE_EXE, {"--help"}, "", ">/dev/full 2>.err");
    EXPECT_EQ(help.Status, 66);
    EXPECT_EQ(help.Err, "standard output: No space left on device\n");
    const ToolResult single =
        dir.Run(ZORV_EXPLORE_EXE,
                {"lyapunov", "--steps", "100", "--values", "logistic.val", "logistic.frm"}, "",
                ">/dev/full 2>.err");
    EXPECT_EQ(single.Status, 66);
    const ToolResult closed =
        dir.Run(ZORV_EXPLORE_EXE,
                {"orbit", "--vary", "r=3:4:3", "--plot", "X", "--record", "2", "--csv", "o.csv",
                 "--values", "logistic.val", "--set", "Q=1", "logistic.frm"},
                "", ">.out 2>&-");
    EXPECT_EQ(closed.Status, 66);
    EXPECT_EQ(SplitLines(dir.Read("o.csv")).size(), 7u) << dir.Read("o.csv");
    EXPECT_EQ(dir.Read("o.csv").substr(0, 9), "r,step,X\n");
}

#ifdef ZORV_FAULT_INJECTION
// At the start, inside a line and right after a line end: never a model from part of a file,
// never a command run with part of the values or the bounds.
TEST(ExploreReadFailures, AReadThatFailsStopsWithTheFileAndTheReason) {
    const std::vector<std::string> words = {"fixed", "--values", "m.val",   "--bounds",
                                            "m.bou", "--box",    "-1:1",    "--starts",
                                            "4",     "--csv",    "out.csv", "m.frm"};
    for (const ReadFault& c : ReadFaults) {
        SCOPED_TRACE(std::string(c.File) + " at " + std::to_string(c.FailAt));
        ToolDir dir;
        WriteModelFilesAndOldLog(dir);
        const ToolResult r = dir.Explore(words, FaultAfter(c.File, c.FailAt));
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, std::string(c.File) + ": Input/output error\n");
        EXPECT_FALSE(dir.Exists("out.csv"));
        EXPECT_EQ(dir.Read("parse.log"), ParseLogAfter(c));
        EXPECT_EQ(dir.Hidden(), std::vector<std::string>{});
        // Read whole, the same files give the command's output.
        if (c.FailAt == 0) {
            const ToolResult whole = dir.Explore(words, FaultAfter(c.File, 999));
            EXPECT_EQ(whole.Status, 0) << whole.Err;
            EXPECT_EQ(whole.Err, "");
            EXPECT_EQ(SplitLines(dir.Read("out.csv")).size(), 2u) << dir.Read("out.csv");
        }
    }
}

// The disk fills while the rows are written: the sweep stops, the file is cut back to its last
// whole row, and the reason is the write's own.
TEST(ExploreWriteFailures, AFullDiskLeavesWholeRowsAndItsReason) {
    const struct {
        std::vector<std::string> Words;
        std::size_t Room;
    } cases[] = {
        {{"orbit", "--vary", "r=2.5:4:2000", "--plot", "X", "--csv", "out.csv", "--values",
          "logistic.val", "logistic.frm"},
         5000},
        {{"fixed", "--max-period", "6", "--csv", "out.csv", "--values", "henon.val", "henon.frm"},
         1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Words[0]);
        ToolDir dir;
        const ToolResult r = dir.Explore(c.Words, FaultAfter("out.csv", c.Room));
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Err, "out.csv: No space left on device\n");
        const std::string csv = dir.Read("out.csv");
        EXPECT_LE(csv.size(), c.Room);
        if (!csv.empty()) {
            EXPECT_EQ(csv.back(), '\n');
        }
    }
    ToolDir dir;
    const ToolResult full = dir.Explore({"orbit", "--vary", "r=2.5:4:2000", "--plot", "X", "--csv",
                                         "/dev/full", "--values", "logistic.val", "logistic.frm"});
    EXPECT_EQ(full.Status, 66);
    EXPECT_EQ(full.Err, "/dev/full: No space left on device\n");
}

// As a CSV file: the rows on standard output that is a regular file are cut back to the last
// whole row, which are the first rows of the whole table.
TEST(ExploreWriteFailures, AFullDiskUnderStandardOutputLeavesWholeRows) {
    const std::vector<std::string> words = {
        "orbit", "--vary", "r=2.5:4:2000", "--plot",       "X",
        "--csv", "-",      "--values",     "logistic.val", "logistic.frm"};
    ToolDir dir;
    const ToolResult whole = dir.Run(ZORV_EXPLORE_EXE, words, "", ">whole.csv 2>.err");
    ASSERT_EQ(whole.Status, 0);
    const ToolResult r =
        dir.Run(ZORV_EXPLORE_EXE, words, FaultAfter("out.csv", 5000), ">out.csv 2>.err");
    EXPECT_EQ(r.Status, 66);
    EXPECT_EQ(r.Err, "standard output: No space left on device\n");
    const std::string csv = dir.Read("out.csv");
    EXPECT_LE(csv.size(), 5000u);
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.back(), '\n');
    EXPECT_EQ(dir.Read("whole.csv").substr(0, csv.size()), csv);
}

// A picture that does not fit on the disk leaves the old one as it was, and no temporary file.
TEST(ExploreWriteFailures, AFullDiskLeavesTheOldPictureAsItWas) {
    if (!PlotPicturesAvailable())
        GTEST_SKIP() << "built without pictures";
    for (const std::size_t room : {std::size_t{0}, std::size_t{16384}}) {
        SCOPED_TRACE(room);
        ToolDir dir;
        dir.Write("o.png", "the picture before\n");
        const ToolResult r =
            dir.Explore({"orbit", "--vary", "r=2.5:4:200", "--plot", "X", "--png", "o.png",
                         "--size", "3000x3000", "--values", "logistic.val", "logistic.frm"},
                        FaultAfter(".o.png.*", room));
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Err, "o.png: No space left on device\n");
        EXPECT_EQ(dir.Read("o.png"), "the picture before\n");
        EXPECT_EQ(dir.Hidden(), std::vector<std::string>{});
    }
}
#endif

// Standard output appended to an input would write into it: refused before anything is
// written.
TEST(ExploreRefusals, StandardOutputThatIsAnInputIsRefused) {
    ToolDir dir;
    const std::string values = dir.Read("logistic.val");
    const ToolResult r = dir.Run(ZORV_EXPLORE_EXE,
                                 {"orbit", "--vary", "r=3:4:3", "--plot", "X", "--csv", "-",
                                  "--values", "logistic.val", "logistic.frm"},
                                 "", ">>logistic.val 2>.err");
    EXPECT_EQ(r.Status, 64);
    EXPECT_EQ(SplitLines(r.Err).at(0), "zorv-explore: standard output is the values file "
                                       "'logistic.val', which it would overwrite");
    EXPECT_EQ(dir.Read("logistic.val"), values);
    EXPECT_FALSE(dir.Exists("parse.log"));
}

} // namespace
} // namespace zorv::test
