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
