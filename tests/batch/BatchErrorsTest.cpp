// zorv-batch end to end: how it refuses, with which lines and which exit status.

#include "BatchProcess.h"
#include "batch/BatchOptions.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// Runs zorv-batch in a scratch directory and compares its exit status, standard output and
// standard error with exact expected text. Each test makes a BatchDir, writes the inputs it needs,
// calls Run and checks the result. Status 64 means a bad command line, 66 a file that cannot be
// opened, created or written, 1 a formula file with errors, and 2 a run that cannot start. Tables
// of cases share one directory, so what one case leaves behind is visible to the next.
const std::string Usage = UsageWithEngine();

TEST(BatchErrors, BadCommandLinesGiveTheReasonAndTheUsage) {
    struct Case {
        std::vector<std::string> Words;
        const char* Reason;
    };
    // The word after an option is taken as its value even when it starts with a dash, as in
    // --steps -3. An empty value, as in --log=, counts as missing. A number that is too large gets
    // the same message as 0, -3 or 1x.
    const Case cases[] = {
        {{}, "no formula file given"},
        {{"a.frm", "b.frm"}, "only one formula file may be given, not also 'b.frm'"},
        {{"--bogus", "a.frm"}, "unknown option --bogus"},
        {{"-x", "a.frm"}, "unknown option -x"},
        {{"a.frm", "--values"}, "option --values needs a value"},
        {{"--log=", "a.frm"}, "option --log needs a value"},
        {{"--print-model=yes", "a.frm"}, "option --print-model takes no value"},
        {{"--calls", "0", "a.frm"}, "option --calls needs a whole number of at least 1, not '0'"},
        {{"--calls=1x", "a.frm"}, "option --calls needs a whole number of at least 1, not '1x'"},
        {{"--steps", "-3", "a.frm"}, "option --steps needs a whole number of at least 1, not '-3'"},
        {{"--steps", "99999999999", "a.frm"},
         "option --steps needs a whole number of at least 1, not '99999999999'"},
        {{"--on-undefined", "maybe", "a.frm"},
         "option --on-undefined takes yes or no, not 'maybe'"},
        {{"--engine", "fast", "a.frm"},
         "option --engine takes reference, compiled or jit, not 'fast'"},
    };
    // The directory stays empty: a.frm is never written, so status 64 rather than 66 also shows
    // that the command line is judged before the formula file is opened.
    BatchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        const BatchResult r = dir.Run(c.Words);
        EXPECT_EQ(r.Status, 64);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "zorv-batch: " + std::string(c.Reason) + "\n" + Usage);
    }
    // One check after the loop covers every case, since a log left by one of them would still be
    // there.
    EXPECT_FALSE(dir.Exists("parse.log"));
}

// Usage that was asked for goes to standard output with status 0; after a mistake the same text
// goes to standard error.
TEST(BatchErrors, HelpPrintsTheUsage) {
    BatchDir dir;
    const BatchResult r = dir.Run({"--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, Usage);
    EXPECT_EQ(r.Err, "");
}

TEST(BatchErrors, FilesThatCannotBeOpenedOrCreated) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= X + 1;\n");
    dir.Write("x.val", "X = 1\n");
    // A directory stands in for a file twice below, once as the formula file and once as the CSV
    // output.
    std::filesystem::create_directory(dir.Path / "sub");
    struct Case {
        std::vector<std::string> Words;
        std::string Err;
        // Whether parse.log must exist after the run. It appears once the formulas have been read,
        // so a later failure on values, bounds or CSV still leaves it.
        bool Log;
    };
    const Case cases[] = {
        {{"missing.frm"}, "missing.frm: No such file or directory\n", false},
        {{"sub"}, "sub: Is a directory\n", false},
        {{"--log", "no/such/dir.log", "x.frm"},
         "no/such/dir.log: No such file or directory\n",
         false},
        {{"--values", "x.val", "--values", "gone.val", "--values-window", "x.frm"},
         "gone.val: No such file or directory\n",
         true},
        {{"--values", "x.val", "--bounds", "gone.bou", "x.frm"},
         "gone.bou: No such file or directory\n",
         true},
        {{"--values", "x.val", "--csv", "sub", "--values-window", "x.frm"},
         "sub: Is a directory\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        // Without this, a log from the case before could satisfy the check below. Removing a file
        // that is not there is no error.
        std::filesystem::remove(dir.Path / "parse.log");
        const BatchResult r = dir.Run(c.Words);
        EXPECT_EQ(r.Status, 66);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(dir.Exists("parse.log"), c.Log);
    }
}

// The model is printed before the values file is opened, so its lines are already out when
// gone.val fails.
TEST(BatchErrors, WhatIsPrintedBeforeAFailureStays) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= X;\n");
    const BatchResult r = dir.Run({"--print-model", "--values", "gone.val", "x.frm"});
    EXPECT_EQ(r.Status, 66);
    EXPECT_EQ(r.Out, Lines({"VarCount 1", "ConstCount 0", "Var 1 X", "Formula 1 v1"}));
    EXPECT_EQ(r.Err, "gone.val: No such file or directory\n");
}

TEST(BatchErrors, AFormulaFileWithErrors) {
    BatchDir dir;
    // The error is reported at column 12, which is the semicolon: the place where the missing term
    // should have begun.
    dir.Write("bad.frm", "dX/dt= X + ;\n");
    dir.Write("x.val", "X = 1\n");
    const BatchResult r =
        dir.Run({"--print-model", "--values", "x.val", "--values-window", "bad.frm"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    // The diagnostics come first; the message stays the last line, as it stands.
    EXPECT_EQ(r.Err, "bad.frm:1:12: error: a term is expected: the expression ends with an "
                     "operator or a sign [^^^ОШИБКА: ожидается терм]\n"
                     "bad.frm:1: error: not a single formula was read [ОШИБКА: не прочитано ни "
                     "одной формулы!]\n"
                     "note: the parse log parse.log holds every line with its messages, in "
                     "Windows-1251; in a UTF-8 terminal: iconv -f cp1251 -t utf-8 parse.log\n"
                     "Errors in file with formulas, see PARSE.LOG for details\n");
    // The 17 characters are "1: " (3), the formula line (12), its line end and the first space of
    // the next line. The message text after that is not compared.
    EXPECT_EQ(dir.Read("parse.log").substr(0, 17), "1: dX/dt= X + ;\n ");
}

TEST(BatchErrors, TheRunCannotStart) {
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= a*X;\n");
    dir.Write("x.val", "X = 1\n");
    // Gives the constant that x.val lacks, and starts the time at 7 instead of the 0 printed in
    // the first case.
    dir.Write("all.val", "X = 1\na = 2\nt = 7\n");
    // With t = 7 the bound is met exactly, and that already counts as reached: the run is refused
    // at the limit, not only past it.
    dir.Write("limit.bou", "t <= 7\n");
    struct Case {
        std::vector<std::string> Words;
        std::string Err;
        std::string Out;
    };
    const Case cases[] = {
        {{"--values", "x.val"},
         "x.val:1: error: no value for the constant A: add a line A = ... to an initial values "
         "file\n"
         "Not all initial values are defined\nInitial state is undefined\n",
         Lines({"t=0", "X=  1.000000", "Restrictions on variables:"})},
        {{"--values", "all.val", "--bounds", "limit.bou"},
         "One of the exit conditions is reached: t<=7 no more keeps\n",
         Lines({"t=7", "X=  1.000000", "Restrictions on variables:", "t<=7"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        // The case is const, so its words are copied before the ones common to both cases are
        // added.
        std::vector<std::string> words = c.Words;
        for (const char* word : {"--values-window", "--csv", "x.csv", "x.frm"})
            words.push_back(word);
        const BatchResult r = dir.Run(words);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, c.Out);
        // A run refused at its start must not leave a CSV file, not even an empty one.
        EXPECT_FALSE(dir.Exists("x.csv"));
    }
}

// A full disk is told, not reported as success.
TEST(BatchErrors, WriteFailuresAreTold) {
    // Linux opens /dev/full normally and fails each write to it with "No space left on device", so
    // the error comes from writing, not from opening.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    BatchDir dir;
    dir.Write("x.frm", "dX/dt= X + 1;\n");
    dir.Write("x.val", "X = 1\n");
    const BatchResult r =
        dir.Run({"--values", "x.val", "--csv", "/dev/full", "--values-window", "x.frm"});
    EXPECT_EQ(r.Status, 66);
    // The pause line shows that the calculation had begun; a CSV path that cannot be opened gives
    // only the file's own line.
    EXPECT_EQ(r.Err, "Pause in calculations\n/dev/full: No space left on device\n");
    EXPECT_EQ(r.Out, "");
}

} // namespace
} // namespace zorv::test
