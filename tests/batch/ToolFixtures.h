#pragma once
// Fixture files and checks that the tests of zorv-batch and zorv-explore share, since both
// tools load files with the same readers and messages: files with findings of every reader,
// a model whose reads are made to fail, and the form of a line of diagnostics.

#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

namespace zorv::test {

// A line of diagnostics, in the form the README gives.
inline const std::regex DiagnosticForm("^[^ ]*:[0-9]+(:[0-9]+)?: (error|warning): .*|^note: .*");

// What is left of standard error without the diagnostics: the messages alone.
inline std::string WithoutDiagnostics(const std::string& err) {
    std::string messages;
    for (const std::string& line : SplitLines(err))
        if (!std::regex_match(line, DiagnosticForm))
            messages += line + "\n";
    return messages;
}

// One case of findings, run by run (the words to a result): standard error line by line and
// the status; and with --quiet-diagnostics put in at word `at`, the same messages in the same
// order, the same output and status. Gives that quiet run.
template <typename Run>
ToolResult ExpectFindings(const Run& run, const std::vector<std::string>& words, std::size_t at,
                          const std::vector<std::string>& err, int status) {
    const ToolResult r = run(words);
    EXPECT_EQ(r.Status, status);
    EXPECT_EQ(SplitLines(r.Err), err);
    std::vector<std::string> quietWords = words;
    quietWords.insert(quietWords.begin() + static_cast<std::ptrdiff_t>(at), "--quiet-diagnostics");
    const ToolResult quiet = run(quietWords);
    EXPECT_EQ(quiet.Status, status);
    EXPECT_EQ(quiet.Err, WithoutDiagnostics(r.Err));
    EXPECT_EQ(quiet.Out, r.Out);
    return quiet;
}

// good.frm and good.val load cleanly; bad.frm has two errors, refused.val refused lines and
// bounds.bou lines that fit no form of a bound.
inline void WriteFindingsFiles(const ProcessDir& dir) {
    dir.Write("good.frm", "dX/dt= a*X;\n");
    dir.Write("good.val", "X = 1\na = 0.5\n");
    dir.Write("bad.frm", "dX/dt= a*X + ;\n  dY/dt= (Y;\ndZ/dt= 1;\n");
    dir.Write("refused.val", "X = 1\nZ = 2\nX = abc\n\nX = 1 2\n  \n");
    dir.Write("bounds.bou", "abs(X)<5\nt <= 100\nt <= 5OO\nX => 5\nt = 20\n");
}

// The findings the tools report for those files, each in order.
inline const std::vector<std::string> BadFormulasFindings = {
    "bad.frm:1:14: error: a term is expected: the expression ends with an operator or a sign "
    "[^^^ОШИБКА: ожидается терм]",
    "bad.frm:2:12: error: closing brackets are missing before the \";\" [^^^ОШИБКА: недостает "
    "закрывающих скобок]"};
inline const std::vector<std::string> RefusedValuesFindings = {
    "refused.val:2: error: unknown name 'Z': the model has no variable or constant of that name",
    "refused.val:3: error: 'abc' is not a number",
    "refused.val:5: error: something after the number: '2'",
    "refused.val:6: error: a line of blanks is refused: leave the line empty"};
inline const std::vector<std::string> BoundsFindings = {
    "bounds.bou:1: warning: the line fits no form of a bound and is ignored: 'abs(X)' is not a "
    "name: a bound compares a state variable, or t, with a number",
    "bounds.bou:3: warning: the line fits no form of a bound and is ignored: '5OO' is not a "
    "number",
    "bounds.bou:4: warning: the line fits no form of a bound and is ignored: write '>=' or '<=', "
    "not '=>' or '=<'",
    "bounds.bou:5: warning: the step limit of this line, 20, is in force: the last step-limit "
    "line wins over the earlier ones (line 2)"};

// The note after the errors of a formula file, with the default parse log.
inline const char* const ParseLogNote = "note: the parse log parse.log holds every line with its "
                                        "messages, in Windows-1251; in a UTF-8 terminal: iconv -f "
                                        "cp1251 -t utf-8 parse.log";

// lines, then more.
inline std::vector<std::string> Then(std::vector<std::string> lines,
                                     const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Standard error when refused.val alone gives the values of good.frm: its findings, the
// constant still without a value, and the messages of the load.
inline const std::vector<std::string> RefusedValuesAloneErr = Then(
    RefusedValuesFindings,
    {"refused.val:6: error: no value for the constant A: add a line A = ... to an initial values "
     "file",
     "Error while loading initial values", "Not all initial values are defined",
     "Initial state is undefined"});

// m.frm (a formula over two lines), m.val and m.bou: a model that runs, whose reads the tests
// make fail.
inline const std::string ModelFormulas = "dX/dt= a*X;\ndY/dt= X\n + Y;\n";
inline const std::string ModelValues = "X = 1\nY = 2\na = 3\n";
inline const std::string ModelBounds = "X < 1000\nt <= 50\n";

inline void WriteModelFiles(const ProcessDir& dir) {
    dir.Write("m.frm", ModelFormulas);
    dir.Write("m.val", ModelValues);
    dir.Write("m.bou", ModelBounds);
}

// A read of File that fails after FailAt bytes: at the start, inside a line and right after a
// line end.
struct ReadFault {
    const char* File;
    std::size_t FailAt;
};

inline const ReadFault ReadFaults[] = {
    {"m.frm", 0}, {"m.frm", 5}, {"m.frm", 12}, {"m.frm", 17}, {"m.val", 0},
    {"m.val", 8}, {"m.val", 6}, {"m.bou", 0},  {"m.bou", 12}, {"m.bou", 9},
};

// The log of an earlier formula file, there before the faulty read.
inline const std::string OldParseLog = "1: dZ/dt= Z;\n";

// The model's files and the log of an earlier formula file.
inline void WriteModelFilesAndOldLog(const ProcessDir& dir) {
    WriteModelFiles(dir);
    dir.Write("parse.log", OldParseLog);
}

// The parse log the fault leaves: a formula file that fails to read leaves the old log as it
// is; the whole file's log when another file fails.
inline std::string ParseLogAfter(const ReadFault& fault) {
    return std::string(fault.File) == "m.frm" ? OldParseLog
                                              : "1: dX/dt= a*X;\n2: dY/dt= X\n3: + Y;\n";
}

#ifdef ZORV_FAULT_INJECTION
// The environment that makes reads and writes of the file name fail after so many bytes.
inline std::string FaultAfter(const std::string& name, std::size_t bytes) {
    return "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + std::string(ZORV_FAULT_INJECTION) +
           " ZORV_FAULT_FILE=" + name + " ZORV_FAULT_AFTER=" + std::to_string(bytes);
}
#endif

} // namespace zorv::test
