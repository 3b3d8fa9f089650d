// zorv-batch when its files fail it: a read that fails, a full disk, an output that names an
// input, standard output or standard error that cannot be written. Real files are made to
// fail by the fault injection library, preloaded into zorv-batch.

#include "BatchProcess.h"
#include "ToolFixtures.h"
#include "batch/BatchOptions.h"
#include "batch/BatchPlot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zorv::test {
namespace {

const std::string Usage = UsageWithEngine();

// Fails at the start, inside a line and right after a line end; never a model from part of a
// file, never a run with part of the values or the bounds.
TEST(BatchFaults, AReadThatFailsStopsWithTheFileAndTheReason) {
    for (const ReadFault& c : ReadFaults) {
        SCOPED_TRACE(std::string(c.File) + " at " + std::to_string(c.FailAt));
        BatchDir dir;
        WriteModelFilesAndOldLog(dir);
        const BatchResult r = dir.Run({"--values", "m.val", "--bounds", "m.bou", "--csv", "out.csv",
                                       "--values-window", "m.frm"},
                                      FaultAfter(c.File, c.FailAt));
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, std::string(c.File) + ": Input/output error\n");
        EXPECT_FALSE(dir.Exists("out.csv"));
        EXPECT_EQ(dir.Read("parse.log"), ParseLogAfter(c));
        EXPECT_EQ(dir.Hidden(), std::vector<std::string>{});
    }
    // Without an earlier log, none is left.
    BatchDir dir;
    dir.Write("m.frm", ModelFormulas);
    EXPECT_EQ(dir.Run({"m.frm"}, FaultAfter("m.frm", 0)).Status, 66);
    EXPECT_FALSE(dir.Exists("parse.log"));
    EXPECT_EQ(dir.Hidden(), std::vector<std::string>{});
    // The same files read whole run to the end.
    dir.Write("m.val", ModelValues);
    dir.Write("m.bou", ModelBounds);
    EXPECT_EQ(dir.Run({"--values", "m.val", "--bounds", "m.bou", "m.frm"}, FaultAfter("m.frm", 999))
                  .Status,
              0);
}

// The rows of a CSV file, each a step and one value, every one ended.
struct CsvRows {
    std::size_t Count = 0;
    int64_t LastStep = -1;
    bool Whole = true;
};

// Rows of "dX/dt= X + 1" from X = 0 at t = 0: every value is its step.
CsvRows CountingRows(std::string_view csv) {
    CsvRows rows;
    if (csv.substr(0, 4) != "t,X\n")
        return {0, -1, false};
    csv.remove_prefix(4);
    while (!csv.empty()) {
        const std::size_t end = csv.find('\n');
        if (end == std::string_view::npos)
            return {rows.Count, rows.LastStep, false};
        const std::string expected =
            std::to_string(rows.LastStep + 1) + "," + std::to_string(rows.LastStep + 1);
        if (csv.substr(0, end) != expected)
            return {rows.Count, rows.LastStep, false};
        ++rows.Count;
        ++rows.LastStep;
        csv.remove_prefix(end + 1);
    }
    return rows;
}

const std::string Counting = "dX/dt= X + 1;\n";
constexpr int64_t ManyCalls = 2'000'000;

// The disk fills in the middle of the second block of rows: the run stops there, and the file
// is cut back to its last whole row.
TEST(BatchFaults, AFullDiskStopsTheRunAndLeavesWholeRows) {
    BatchDir dir;
    dir.Write("c.frm", Counting);
    dir.Write("c.val", "X = 0\n");
    const std::size_t room = 300'000;
    const BatchResult r = dir.Run({"--values", "c.val", "--csv", "out.csv", "--calls",
                                   std::to_string(ManyCalls), "--values-window", "c.frm"},
                                  FaultAfter("out.csv", room));
    EXPECT_EQ(r.Status, 66);
    EXPECT_EQ(r.Err, "Pause in calculations\nout.csv: No space left on device\n");
    EXPECT_EQ(r.Out, "");
    const std::string csv = dir.Read("out.csv");
    EXPECT_LE(csv.size(), room);
    EXPECT_GT(csv.size(), room - 32);
    const CsvRows rows = CountingRows(csv);
    EXPECT_TRUE(rows.Whole);
    EXPECT_EQ(rows.Count, static_cast<std::size_t>(rows.LastStep) + 1);
    EXPECT_LT(rows.LastStep, 100'000);
}

// The picture of what was drawn is written all the same: its file, made before the run, is
// never left empty.
TEST(BatchFaults, ADeviceWithNoRoomIsNamedWithTheReason) {
    BatchDir dir;
    dir.Write("c.frm", Counting);
    dir.Write("c.val", "X = 0\n");
    std::vector<std::string> words = {
        "--values", "c.val", "--csv", "/dev/full", "--calls", std::to_string(ManyCalls), "c.frm"};
    if (PlotPicturesAvailable()) {
        const std::vector<std::string> plot = {"--png",     "c.png", "--plot",    "t,X",
                                               "--x-range", "0:100", "--y-range", "0:100"};
        words.insert(words.begin(), plot.begin(), plot.end());
    }
    const BatchResult r = dir.Run(words);
    EXPECT_EQ(r.Status, 66);
    EXPECT_EQ(r.Err, "Pause in calculations\n/dev/full: No space left on device\n");
    if (PlotPicturesAvailable()) {
        EXPECT_EQ(dir.Read("c.png").substr(1, 3), "PNG");
    }
}

// A picture or a parse log whose write fails on a full disk (at once, or part way) leaves the
// file as it was before, byte for byte, or absent when there was none, and no temporary file
// beside it.
TEST(BatchFaults, AFullDiskLeavesTheOldPictureOrParseLogAsItWas) {
    struct Case {
        const char* Output;
        std::size_t Room;
        bool Old;
    };
    const Case cases[] = {
        {"b.png", 0, true},     {"b.png", 16384, true}, {"b.png", 16384, false},
        {"parse.log", 0, true}, {"parse.log", 5, true}, {"parse.log", 5, false},
    };
    const std::string oldBytes = "the file as it was\n";
    for (const Case& c : cases) {
        const std::string output = c.Output;
        SCOPED_TRACE(output + " after " + std::to_string(c.Room) + (c.Old ? ", old" : ", new"));
        const bool picture = output == "b.png";
        if (picture && !PlotPicturesAvailable())
            continue;
        BatchDir dir;
        dir.Write("c.frm", Counting);
        dir.Write("c.val", "X = 0\n");
        if (c.Old)
            dir.Write(output, oldBytes);
        std::vector<std::string> words = {"--values", "c.val", "--calls", "100", "c.frm"};
        if (picture) {
            const std::vector<std::string> plot = {"--points",  "--png",     "b.png", "--size",
                                                   "2000x2000", "--plot",    "t,X",   "--x-range",
                                                   "0:1000",    "--y-range", "0:1000"};
            words.insert(words.begin(), plot.begin(), plot.end());
        }
        // The temporary file beside the output is the one that fills the disk.
        const BatchResult r = dir.Run(words, FaultAfter("." + output + ".*", c.Room));
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Err, (picture ? "Pause in calculations\n" : "") + output +
                             ": No space left on device\n");
        if (c.Old)
            EXPECT_EQ(dir.Read(output), oldBytes);
        else
            EXPECT_FALSE(dir.Exists(output));
        EXPECT_EQ(dir.Hidden(), std::vector<std::string>{});
    }
}

// A replaced file keeps its mode, and a link to it stays a link; a new file gets the mode any
// new file gets.
TEST(BatchFaults, AReplacedParseLogKeepsItsModeAndItsLinks) {
    namespace fs = std::filesystem;
    BatchDir dir;
    dir.Write("c.frm", Counting);
    dir.Write("kept.log", "an earlier log\n");
    fs::permissions(dir.Path / "kept.log",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("kept.log", dir.Path / "link.log");
    EXPECT_EQ(dir.Run({"--log", "link.log", "c.frm"}).Status, 0);
    EXPECT_TRUE(fs::is_symlink(dir.Path / "link.log"));
    EXPECT_EQ(dir.Read("kept.log"), "1: dX/dt= X + 1;\n");
    EXPECT_EQ(fs::status(dir.Path / "kept.log").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.Run({"--log", "new.log", "c.frm"}).Status, 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(dir.Path / "new.log").permissions()), 0666 & ~mask);
    EXPECT_EQ(dir.Hidden(), std::vector<std::string>{});
}

// The disk under standard output fills while the rows go there: as with --csv FILE, the file
// is cut back to its last whole row, after what it held before when the rows were appended.
TEST(BatchFaults, AFullDiskUnderStandardOutputLeavesWholeRows) {
    // Emptied, appended to, and written from where the shell's own line left the descriptor.
    struct Case {
        const char* Before;
        const char* After;
        std::string Earlier;
    };
    const Case cases[] = {{"", ">s.csv 2>.err", ""},
                          {"", ">>s.csv 2>.err", "an earlier line\n"},
                          {"{ echo an earlier line; ", "; } >s.csv 2>.err", "an earlier line\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Before) + c.After);
        BatchDir dir;
        dir.Write("c.frm", Counting);
        dir.Write("c.val", "X = 0\n");
        dir.Write("s.csv", c.Earlier);
        const std::size_t room = 300'000;
        const BatchResult r = dir.Run(
            {"--values", "c.val", "--csv", "-", "--calls", std::to_string(ManyCalls), "c.frm"},
            c.Before + FaultAfter("s.csv", room), c.After);
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Err, "Pause in calculations\nstandard output: No space left on device\n");
        const std::string csv = dir.Read("s.csv");
        ASSERT_EQ(csv.substr(0, c.Earlier.size()), c.Earlier);
        const std::string rowsWritten = csv.substr(c.Earlier.size());
        EXPECT_LE(rowsWritten.size(), room);
        EXPECT_GT(rowsWritten.size(), room - 32);
        const CsvRows rows = CountingRows(rowsWritten);
        EXPECT_TRUE(rows.Whole);
        EXPECT_EQ(rows.Count, static_cast<std::size_t>(rows.LastStep) + 1);
    }
}

// Standard output opened on an input (appended to it, or opened for reading and writing) would
// write into it: refused before anything is written, as an output named so is.
TEST(BatchFaults, StandardOutputThatIsAnInputIsRefused) {
    struct Case {
        std::vector<std::string> Words;
        const char* Redirect;
        const char* Reason;
    };
    const Case cases[] = {
        {{"--values", "m.val", "--csv", "-", "m.frm"},
         ">>m.val 2>.err",
         "standard output is the values file 'm.val', which it would overwrite"},
        {{"--values", "m.val", "--values-window", "m.frm"},
         "1<>m.frm 2>.err",
         "standard output is the formula file 'm.frm', which it would overwrite"},
        {{"--values", "m.val", "--bounds", "m.bou", "--csv", "-", "m.frm"},
         ">>link.bou 2>.err",
         "standard output is the bounds file 'm.bou', which it would overwrite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Redirect);
        BatchDir dir;
        dir.Write("m.frm", ModelFormulas);
        dir.Write("m.val", ModelValues);
        dir.Write("m.bou", ModelBounds);
        std::filesystem::create_hard_link(dir.Path / "m.bou", dir.Path / "link.bou");
        const BatchResult r = dir.Run(c.Words, "", c.Redirect);
        EXPECT_EQ(r.Status, 64);
        EXPECT_EQ(r.Err, "zorv-batch: " + std::string(c.Reason) + "\n" + Usage);
        EXPECT_EQ(dir.Read("m.frm"), ModelFormulas);
        EXPECT_EQ(dir.Read("m.val"), ModelValues);
        EXPECT_EQ(dir.Read("m.bou"), ModelBounds);
        EXPECT_FALSE(dir.Exists("parse.log"));
    }
    // Standard output that is some other file is written as always.
    BatchDir dir;
    dir.Write("m.frm", ModelFormulas);
    dir.Write("m.val", ModelValues);
    EXPECT_EQ(dir.Run({"--values", "m.val", "--calls", "1", "--csv", "-", "m.frm"}, "",
                      ">>rows.csv 2>.err")
                  .Status,
              0);
    EXPECT_EQ(dir.Read("rows.csv").substr(0, 6), "t,X,Y\n");
}

// A line of more than 2^30 characters is a source without end (/dev/zero), not a model file:
// its read fails, as a read error does, instead of going on for ever.
TEST(BatchFaults, ASourceWithoutEndFailsTheRead) {
    BatchDir dir;
    dir.Write("m.frm", ModelFormulas);
    dir.Write("m.val", ModelValues);
    const std::vector<std::vector<std::string>> cases = {
        {"/dev/zero"},
        {"--values", "/dev/zero", "m.frm"},
        {"--values", "m.val", "--bounds", "/dev/zero", "m.frm"}};
    for (const std::vector<std::string>& words : cases) {
        SCOPED_TRACE(words.size());
        const BatchResult r = dir.Run(words);
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Err, "/dev/zero: File too large\n");
    }
}

// Whatever the name says: the same device and inode is the same file.
TEST(BatchFaults, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> Words;
        const char* Reason;
    };
    const Case cases[] = {
        {{"--log", "m.frm", "m.frm"},
         "--log 'm.frm' is the formula file 'm.frm', which it would overwrite"},
        {{"--log", "./sub/../m.frm", "m.frm"},
         "--log './sub/../m.frm' is the formula file 'm.frm', which it would overwrite"},
        {{"--log", "link.frm", "m.frm"},
         "--log 'link.frm' is the formula file 'm.frm', which it would overwrite"},
        {{"--values", "m.val", "--csv", "m.val", "m.frm"},
         "--csv 'm.val' is the values file 'm.val', which it would overwrite"},
        {{"--values", "m.val", "--bounds", "m.bou", "--csv", "m.bou", "m.frm"},
         "--csv 'm.bou' is the bounds file 'm.bou', which it would overwrite"},
        {{"--values", "m.val", "--csv", "./sub/../parse.log", "m.frm"},
         "--csv './sub/../parse.log' is the same file as the parse log 'parse.log'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        BatchDir dir;
        WriteModelFiles(dir);
        std::filesystem::create_directory(dir.Path / "sub");
        std::filesystem::create_hard_link(dir.Path / "m.frm", dir.Path / "link.frm");
        const BatchResult r = dir.Run(c.Words);
        EXPECT_EQ(r.Status, 64);
        EXPECT_EQ(r.Err, "zorv-batch: " + std::string(c.Reason) + "\n" + Usage);
        EXPECT_EQ(dir.Read("m.frm"), ModelFormulas);
        EXPECT_EQ(dir.Read("m.val"), ModelValues);
        EXPECT_EQ(dir.Read("m.bou"), ModelBounds);
        EXPECT_FALSE(dir.Exists("parse.log"));
    }
}

// The default parse log is no option the user gave, and is not named as one.
TEST(BatchFaults, AFormulaFileThatIsTheDefaultParseLogIsRefused) {
    BatchDir dir;
    dir.Write("parse.log", ModelFormulas);
    const BatchResult r = dir.Run({"parse.log"});
    EXPECT_EQ(r.Status, 64);
    EXPECT_EQ(r.Err, "zorv-batch: the parse log 'parse.log' is the formula file 'parse.log', which "
                     "it would overwrite\n" +
                         Usage);
    EXPECT_EQ(dir.Read("parse.log"), ModelFormulas);
}

TEST(BatchFaults, APictureThatIsAnInputIsRefused) {
    if (!PlotPicturesAvailable())
        GTEST_SKIP() << "built without pictures";
    BatchDir dir;
    dir.Write("m.frm", ModelFormulas);
    dir.Write("m.val", ModelValues);
    const BatchResult r = dir.Run({"--values", "m.val", "--png", "m.val", "--plot", "X,Y",
                                   "--x-range", "0:1", "--y-range", "0:1", "m.frm"});
    EXPECT_EQ(r.Status, 64);
    EXPECT_EQ(r.Err, "zorv-batch: --png 'm.val' is the values file 'm.val', which it would "
                     "overwrite\n" +
                         Usage);
    EXPECT_EQ(dir.Read("m.val"), ModelValues);
}

TEST(BatchFaults, StandardOutputAndErrorThatFailAreReported) {
    BatchDir dir;
    dir.Write("m.frm", ModelFormulas);
    dir.Write("bad.frm", "dX/dt= ;\n");
    struct Case {
        std::vector<std::string> Words;
        const char* Redirect;
        int Status;
        const char* Err;
    };
    const Case cases[] = {
        {{"--help"}, ">/dev/full 2>.err", 66, "standard output: No space left on device\n"},
        {{"--values-window", "m.frm"},
         ">/dev/full 2>.err",
         66,
         "standard output: No space left on device\n"},
        {{"--print-model", "m.frm"},
         ">/dev/full 2>.err",
         66,
         "standard output: No space left on device\n"},
        {{"--help"}, ">/dev/full 2>/dev/full", 66, ""},
        {{"--bogus", "m.frm"}, ">.out 2>/dev/full", 66, ""},
        {{"bad.frm"}, ">.out 2>/dev/full", 66, ""},
        {{"--help"}, ">.out 2>.err", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Redirect);
        const BatchResult r = dir.Run(c.Words, "", c.Redirect);
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Err, c.Err);
    }
}

// Started without standard error (2>&-), the tool must not give that descriptor to its CSV
// file: the messages would land in it. The CSV holds its rows; the lost messages give 66.
TEST(BatchFaults, AClosedStandardErrorIsNoOutputFile) {
    BatchDir dir;
    dir.Write("c.frm", Counting);
    dir.Write("c.val", "X = 0\n");
    const BatchResult r =
        dir.Run({"--values", "c.val", "--calls", "1", "--csv", "c.csv", "c.frm"}, "", "2>&-");
    EXPECT_EQ(r.Status, 66);
    EXPECT_EQ(dir.Read("c.csv"), "t,X\n0,0\n1,1\n2,2\n3,3\n4,4\n5,5\n6,6\n7,7\n8,8\n9,9\n10,10\n");
}

} // namespace
} // namespace zorv::test
