// zorv-batch --set, and the --calls cap that --steps raises.

#include "BatchProcess.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// A --set line is one more values file holding just that line: after the files, in order,
// with the reader's own refusals and the same messages.
TEST(BatchSet, SettingsComeAfterTheValuesFilesInOrder) {
    BatchDir dir;
    dir.Write("l.frm", "dX/dt= r*X;\n");
    dir.Write("l.val", "X = 1\nr = 2\n");
    const BatchResult r = dir.Run({"--set", "r = 3", "--values", "l.val", "--set", "r=0.5",
                                   "--calls", "1", "--csv", "-", "l.frm"});
    EXPECT_EQ(r.Status, 0);
    // The last line for r wins: the file's r = 2 and the first setting are overridden.
    EXPECT_EQ(r.Out, Lines({"t,X", "0,1", "1,0.5", "2,0.25", "3,0.125", "4,0.0625", "5,0.03125",
                            "6,0.015625", "7,0.0078125", "8,0.00390625", "9,0.001953125",
                            "10,0.0009765625"}));
    EXPECT_EQ(r.Err, "Pause in calculations\n");
}

TEST(BatchSet, ARunIsMadeWithSettingsAloneAndRefusedLinesAreReported) {
    BatchDir dir;
    dir.Write("l.frm", "dX/dt= r*X;\n");
    BatchResult r = dir.Run({"--set", "X=1", "--set", "r=2", "--calls=1", "--csv", "-", "l.frm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "Not all initial values are defined\nPause in calculations\n");
    EXPECT_EQ(r.Out.substr(0, 12), "t,X\n0,1\n1,2\n");

    r = dir.Run({"--set", "X=1", "--set", "r=2 3", "--set", "Q=1", "l.frm"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err,
              Lines({"Not all initial values are defined",
                     "--set:2: error: something after the number: '3'",
                     "Error while loading initial values", "Not all initial values are defined",
                     "--set:3: error: unknown name 'Q': the model has no variable or constant of "
                     "that name",
                     "--set:3: error: no value for the constant R: add a line R = ... to an "
                     "initial values file",
                     "Error while loading initial values", "Not all initial values are defined",
                     "Initial state is undefined"}));
}

// A --set line longer than 255 characters is cut where a values file's line is, with the same
// warning at column 256 of "--set:N": the same status, output and findings as the same line
// as the last line of a values file.
TEST(BatchSet, ALongLineIsCutAsTheLineOfAValuesFileIs) {
    struct Case {
        std::size_t Length;
        bool ValueFirst; // "a=7" and then blanks, or the blanks before the 7
        bool Accepted;
    };
    const Case cases[] = {
        {254, false, true},  {255, false, true}, {256, false, false},
        {300, false, false}, {300, true, true},
    };
    BatchDir dir;
    dir.Write("m.frm", "dX/dt= a*X;\n");
    dir.Write("base.val", "X = 1\n");
    const std::vector<std::string> run = {"--calls", "1", "--values-window", "m.frm"};
    const auto with = [&](std::vector<std::string> words) {
        words.insert(words.begin(), {"--values", "base.val"});
        words.insert(words.end(), run.begin(), run.end());
        return dir.Run(words);
    };
    const BatchResult seven = with({"--set", "a=7"});
    ASSERT_EQ(seven.Status, 0);
    for (const Case& c : cases) {
        const std::string blanks(c.Length - 3, ' ');
        const std::string line = c.ValueFirst ? "a=7" + blanks : "a=" + blanks + "7";
        ASSERT_EQ(line.size(), c.Length);
        SCOPED_TRACE(std::to_string(c.Length) + (c.ValueFirst ? ", the value first" : ""));
        dir.Write("long.val", line + "\n");
        const BatchResult filed = with({"--values", "long.val"});
        const BatchResult set = with({"--set", line});
        EXPECT_EQ(set.Status, filed.Status);
        EXPECT_EQ(set.Out, filed.Out);
        std::string filedErr = filed.Err;
        for (std::size_t at; (at = filedErr.find("long.val:")) != std::string::npos;)
            filedErr.replace(at, 9, "--set:");
        EXPECT_EQ(set.Err, filedErr);

        // base.val leaves a without a value.
        const std::string base = "Not all initial values are defined\n";
        const std::string warning = "--set:1:256: warning: the line is longer than 255 "
                                    "characters: the rest of it is not read\n";
        if (c.Accepted) {
            EXPECT_EQ(set.Status, 0);
            EXPECT_EQ(set.Out, seven.Out);
            EXPECT_EQ(set.Err, base + (c.Length > 255 ? warning : "") + "Pause in calculations\n");
        } else {
            EXPECT_EQ(set.Status, 2);
            EXPECT_EQ(set.Err.substr(0, base.size() + warning.size()), base + warning);
            EXPECT_NE(set.Err.find("\n--set:1: error: no value after the '='\n"), std::string::npos)
                << set.Err;
        }
    }
}

// --steps 5000 once stopped at the default of 100 calls, silently short of its steps.
TEST(BatchSet, StepsRaiseTheDefaultCallCap) {
    BatchDir dir;
    dir.Write("c.frm", "dX/dt= X + 1;\n");
    dir.Write("c.val", "X = 0\n");
    BatchResult r = dir.Run({"--values", "c.val", "--steps", "5000", "--values-window", "c.frm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.substr(0, 7), "t=5000\n");
    // With --calls given, the cap is the one given.
    r = dir.Run(
        {"--values", "c.val", "--steps", "5000", "--calls", "3", "--values-window", "c.frm"});
    EXPECT_EQ(r.Out.substr(0, 5), "t=30\n");
    r = dir.Run({"--values", "c.val", "--values-window", "c.frm"});
    EXPECT_EQ(r.Out.substr(0, 7), "t=1000\n");
}

} // namespace
} // namespace zorv::test
