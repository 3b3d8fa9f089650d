// zorv-batch end to end: the run, its CSV, the values window and the model print.

#include "BatchProcess.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// Runs the executable on models of one or two lines and compares its exit status, standard output,
// standard error and files with figures that can be worked out by hand. A formula gives the
// variable's next value, not a rate: it reads t already advanced and the variables as they were
// before the step, so dX/dt= t puts 1 in the row of t = 1. Steps are made in calls of ten unless a
// variable becomes undefined, and limits are tested between calls, so many expected end states lie
// at a multiple of ten.
TEST(BatchRun, XEqualsTFillsTheStepsOfOneCall) {
    BatchDir dir;
    dir.Write("t.frm", "dX/dt= t;\n");
    dir.Write("t.val", "X = 0\n");
    const BatchResult r = dir.Run({"--values", "t.val", "--calls=1", "--csv", "-", "t.frm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, Lines({"t,X", "0,0", "1,1", "2,2", "3,3", "4,4", "5,5", "6,6", "7,7", "8,8",
                            "9,9", "10,10"}));
    EXPECT_EQ(r.Err, "Pause in calculations\n");
    EXPECT_EQ(dir.Read("parse.log"), "1: dX/dt= t;\n");
}

// The CSV once numbered the rows of a call that passed the step counter's end with a signed
// overflow, and --steps never stopped a run whose counter had wrapped.
TEST(BatchRun, StepsAcrossTheCounterEndAreNumberedAsTheEngineCountsThem) {
    BatchDir dir;
    dir.Write("w.frm", "dX/dt= 1;\n");
    // Two below the largest 32-bit signed number, so the counter wraps within the first call.
    dir.Write("w.val", "X = 0\nt = 2147483645\n");
    const BatchResult r = dir.Run({"--values", "w.val", "--steps", "12", "--csv", "-", "w.frm"});
    EXPECT_EQ(r.Status, 0);
    // The watch of the CSV's orbit numbers the cycle's start across the counter's end as well.
    EXPECT_EQ(r.Err, "Pause in calculations\nwarning: the single-precision orbit repeats itself "
                     "exactly from step 2147483646 with period 1; figures after step 2147483646 "
                     "describe that cycle (try --precision double)\n");
    std::string rows = Lines({"t,X", "2147483645,0", "2147483646,1", "2147483647,1"});
    // Two rows precede the wrap and 18 follow it: --steps 12 is reached only at the end of the
    // second call, after 20 steps. The smallest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    for (int step = -2147483647 - 1; step <= -2147483631; ++step)
        rows += std::to_string(step) + ",1\n";
    EXPECT_EQ(r.Out, rows);
}

TEST(BatchRun, OneCallOfXPlusOneFromFive) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= X + 1;\n");
    dir.Write("x.val", "X = 5\n");
    const BatchResult r =
        dir.Run({"--calls", "1", "--values", "x.val", "--values-window", "x.frm"});
    EXPECT_EQ(r.Status, 0);
    // Ten steps add 1 each, from 5 to 15. The blank after '=' stands where a negative value has
    // its minus sign.
    EXPECT_EQ(r.Out, Lines({"t=10", "X= 15.000000", "Restrictions on variables:"}));
    EXPECT_EQ(r.Err, "Pause in calculations\n");
}

// X fails at t = 3 in the first call; Y goes on and keeps the run alive.
TEST(BatchRun, TheUndefinedQuestionIsAnsweredFromTheCommandLine) {
    BatchDir dir;
    dir.Write("u.frm", "dX/dt= 1/(3 - t);\ndY/dt= t;\n");
    dir.Write("u.val", "X = 0\nY = 0\n");
    const char* question = "One of the variables has become undefined. Continue the work?\n";

    // There is no --calls or --steps here, so the answer "no" is what ends the run, right at the
    // failing step 3.
    const BatchResult no =
        dir.Run({"--values", "u.val", "--on-undefined", "no", "--csv", "u.csv", "u.frm"});
    EXPECT_EQ(no.Status, 0);
    EXPECT_EQ(no.Err, std::string(question) + "Pause in calculations\n");
    EXPECT_EQ(dir.Read("u.csv"), Lines({"t,X,Y", "0,0,0", "1,0.5,1", "2,1,2", "3,,3"}));

    const BatchResult yes = dir.Run(
        {"--values", "u.val", "--on-undefined=yes", "--calls", "3", "--csv", "u.csv", "u.frm"});
    EXPECT_EQ(yes.Status, 0);
    EXPECT_EQ(yes.Err, std::string(question) + "Pause in calculations\n");
    // The first call breaks off at step 3, and each further call makes a single step while X is
    // undefined, so three calls end at t = 5 and not at 30. X stays empty at t = 4 although 1/(3 -
    // 4) is defined again. The question is asked only once, and the file holds no rows of the
    // previous run.
    EXPECT_EQ(dir.Read("u.csv"),
              Lines({"t,X,Y", "0,0,0", "1,0.5,1", "2,1,2", "3,,3", "4,,4", "5,,5"}));
}

TEST(BatchRun, AllVariablesUndefinedEndsTheRun) {
    BatchDir dir;
    dir.Write("u.frm", "dX/dt= 1/(3 - t);\ndY/dt= 2*X;\n");
    dir.Write("u.val", "X = 0\nY = 0\n");
    const BatchResult r = dir.Run({"--values", "u.val", "--csv", "-", "--values-window", "u.frm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "One of the variables has become undefined. Continue the work?\n"
                     "All variables have become undefined\n");
    // Y reads the X of the step before, so it outlives X by one step: 2*1 = 2 at t = 3, undefined
    // at t = 4. The run got past the question without --on-undefined, so going on is the default.
    // This ending prints no "Pause in calculations".
    EXPECT_EQ(r.Out, Lines({"t,X,Y", "0,0,0", "1,0.5,0", "2,1,1", "3,,2", "4,,", "t=4",
                            "X=undefined", "Y=undefined", "Restrictions on variables:"}));
}

TEST(BatchRun, BoundsEndTheRunBeforeTheCallCapIsTested) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= X + 1;\ndY/dt= Y - X;\n");
    dir.Write("x.val", "X = 0\nY=0\n");
    dir.Write("x.bou", "t <= 25\n-1000 <= X <= 1000\n");
    dir.Write("y.bou", "Y >= -50\n");
    struct Case {
        std::vector<std::string> Words;
        std::string Err;
        std::string Out;
    };
    // X equals t, and Y is minus the sum of the earlier X: -45, -190 and -435 after 10, 20 and 30
    // steps. Bounds are tested after a whole call, so t<=25 ends the first case at 30, where the
    // cap of three calls is reached too and the bound's message wins. In the second case Y is
    // still above -50 at t = 10 and far below it at 20. --steps 15 rounds up to two calls, and of
    // --steps and --calls the one reached first counts.
    const Case cases[] = {
        {{"--bounds", "x.bou", "--calls", "3"},
         "One of the exit conditions is reached: t<=25 no more keeps\n",
         Lines({"t=30", "X= 30.000000", "Y=-435.000000", "Restrictions on variables:", "t<=25",
                "-1000.000000<=X<=1000.000000"})},
        // The second file replaces the records; the step limit stays.
        {{"--bounds", "x.bou", "--bounds", "y.bou"},
         "One of the exit conditions is reached: -50.000000<=Y no more keeps\n",
         Lines({"t=20", "X= 20.000000", "Y=-190.000000", "Restrictions on variables:", "t<=25",
                "-50.000000<=Y"})},
        {{"--bounds", "x.bou", "--calls", "2"},
         "Pause in calculations\n",
         Lines({"t=20", "X= 20.000000", "Y=-190.000000", "Restrictions on variables:", "t<=25",
                "-1000.000000<=X<=1000.000000"})},
        {{"--steps", "15"},
         "Pause in calculations\n",
         Lines({"t=20", "X= 20.000000", "Y=-190.000000", "Restrictions on variables:"})},
        {{"--steps", "10", "--calls=5"},
         "Pause in calculations\n",
         Lines({"t=10", "X= 10.000000", "Y=-45.000000", "Restrictions on variables:"})},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& word : c.Words)
            trace += word + " ";
        // The cases differ only in their words, so a failure names them.
        SCOPED_TRACE(trace);
        std::vector<std::string> words = {"--values", "x.val", "--values-window"};
        words.insert(words.end(), c.Words.begin(), c.Words.end());
        words.push_back("x.frm");
        const BatchResult r = dir.Run(words);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, c.Out);
    }
}

TEST(BatchRun, PrintModelOfTheTwoLineExample) {
    BatchDir dir;
    dir.Write("p.frm", "dX/dt= a*X - b*X*Y;\ndY/dt= -c*Y + d*X*Y;\n");
    const BatchResult r = dir.Run({"--print-model", "p.frm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    // Formulas are printed in postfix order, with variables and constants numbered by first
    // appearance and names in capitals. The minus of -c*Y is the one-operand o1-, applied to c3
    // before the product with v2, while the o2- that ends the first formula subtracts two
    // products.
    EXPECT_EQ(r.Out,
              Lines({"VarCount 2", "ConstCount 4", "Var 1 X", "Var 2 Y", "Const 1 A", "Const 2 B",
                     "Const 3 C", "Const 4 D", "Formula 1 c1 v1 o2* c2 v1 o2* v2 o2* o2-",
                     "Formula 2 c3 o1- v2 o2* c4 v1 o2* v2 o2* o2+"}));
}

TEST(BatchRun, PrintModelShowsNumbersStepsAndFunctions) {
    BatchDir dir;
    dir.Write("f.frm", "dX/dn= 1.5 + Sin(n)^2;\n");
    const BatchResult r = dir.Run({"--print-model", "--values-window", "f.frm"});
    EXPECT_EQ(r.Status, 0);
    // The step prints as t even where the model writes n. The power takes the result of the
    // function, f3, before the sum is formed. The values window is printed although there was no
    // run, with the state still undefined.
    EXPECT_EQ(r.Out,
              Lines({"VarCount 1", "ConstCount 0", "Var 1 X", "Formula 1 r1.5 t f3 r2 o2^ o2+",
                     "t=0", "X=undefined", "Restrictions on variables:"}));
}

TEST(BatchRun, WithoutValuesNoRunAndNoBoundsFile) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= X;\n");
    // A model without initial values is only read: the missing bounds file goes unreported, and
    // the CSV is not created.
    const BatchResult r = dir.Run({"--bounds", "missing.bou", "--csv", "x.csv", "x.frm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    EXPECT_FALSE(dir.Exists("x.csv"));
}

TEST(BatchRun, SeveralValuesFilesGatherIntoOneState) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= a*X;\n");
    dir.Write("x.val", "X = 2\nt = 5\n");
    dir.Write("a.val", "a = -0.5\nbad line\n");
    const BatchResult r =
        dir.Run({"--values", "x.val", "--values", "a.val", "--calls", "1", "--csv", "-", "x.frm"});
    EXPECT_EQ(r.Status, 0);
    // The first message belongs to x.val, which leaves a without a value. The refused line of
    // a.val does not undo the a = -0.5 above it, so the state is complete and the run starts.
    EXPECT_EQ(r.Err, "Not all initial values are defined\n"
                     "a.val:2: error: no '=': a line reads NAME = VALUE\n"
                     "Error while loading initial values\n"
                     "Pause in calculations\n");
    // Each step multiplies by -0.5, and 2 * (-0.5)^10 = 0.001953125. The values are powers of two,
    // exact in binary, so the texts can be compared without a tolerance.
    EXPECT_EQ(r.Out, Lines({"t,X", "5,2", "6,-1", "7,0.5", "8,-0.25", "9,0.125", "10,-0.0625",
                            "11,0.03125", "12,-0.015625", "13,0.0078125", "14,-0.00390625",
                            "15,0.001953125"}));
}

TEST(BatchRun, LogGoesWhereAsked) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= X;\n");
    // The log comes from reading the model, so it is written without any run.
    EXPECT_EQ(dir.Run({"--log", "my.log", "x.frm"}).Status, 0);
    EXPECT_EQ(dir.Read("my.log"), "1: dX/dt= X;\n");
    EXPECT_FALSE(dir.Exists("parse.log"));
}

TEST(BatchRun, EveryExampleRuns) {
    const std::filesystem::path examples = ZORV_EXAMPLES;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".frm")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        // A fresh directory for each example, so that a run.csv of the previous one cannot satisfy
        // the check below.
        BatchDir dir;
        std::vector<std::string> words = {"--calls", "100", "--csv", "run.csv"};
        for (const char* kind : {".val", ".bou"}) {
            std::filesystem::path file = entry.path();
            file.replace_extension(kind);
            if (std::filesystem::exists(file)) {
                // Comparing with a std::string compares the characters; two plain literals would
                // be compared by address.
                words.push_back(kind == std::string(".val") ? "--values" : "--bounds");
                words.push_back(file.string());
            }
        }
        words.push_back(entry.path().string());
        const BatchResult r = dir.Run(words);
        EXPECT_EQ(r.Status, 0) << r.Err;
        // Without initial values no CSV is created, so this also requires a .val file beside each
        // example.
        EXPECT_TRUE(dir.Exists("run.csv"));
        ++count;
    }
    // Without this, a directory holding no .frm files would pass with nothing tested.
    EXPECT_GE(count, 5);
}

} // namespace
} // namespace zorv::test
