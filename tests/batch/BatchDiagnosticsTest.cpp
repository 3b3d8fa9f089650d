// zorv-batch's diagnostics: the exact lines on standard error for every kind of finding,
// before the messages of their load, which stay in place and unchanged.

#include "BatchProcess.h"
#include "ToolFixtures.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace zorv::test {
namespace {

struct Case {
    const char* What;
    std::vector<std::string> Words;
    std::vector<std::string> Err; // the lines of standard error, in order
    // In the cases below it is 1 when formulas have errors, 2 when initial values are still
    // missing, and 0 otherwise: warnings and refused lines alone do not change it.
    int Status;
};

// GoogleTest builds a new fixture for each test, so every test has its own Dir member and writes
// these files anew before it runs.
class BatchDiagnostics : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFindingsFiles(Dir);
        // The line holds four findings, at columns counted from 1: the sign at 8, the exponent 0.5
        // at 17, Xx at 23 and the text after the ";" at 27. A space added or removed here moves
        // the columns in the expected lines.
        Dir.Write("odd.frm", "dX/dt= -X^2 + 4^0.5 + Xx; dY/dt= 1;\n");
        // The literal is split after the mark because a hex escape takes in every hex digit that
        // follows, and the d of dX is one.
        Dir.Write("bom.frm", "\xEF\xBB\xBF"
                             "dX/dt= a*X;\n");
        // Split for the same reason: the 1 would be read as part of \x92. The value of X is
        // refused, so this case ends with X missing and status 2.
        Dir.Write("minus.val", "X = \xE2\x88\x92"
                               "1\na = 1\n");
        Dir.Write("bom.bou", "\xEF\xBB\xBFt <= 10\n");
        Dir.Write("cyrillic.val", "\xC8\xEA\xF1 = 1\nX = 1\na = 1\n");
        Dir.Write("semicolon.frm", "dX/dt= a*X\ndY/dt= Sinh(X);\n");
        // With the ';' in place Sinh is reached. Its error stands at column 12, the "(" after the
        // name in columns 8 to 11, where an operator is expected.
        Dir.Write("sinh.frm", "dX/dt= a*X;\ndY/dt= Sinh(X);\n");
    }
    BatchDir Dir;
};

TEST_F(BatchDiagnostics, EveryKindOfFindingBeforeTheMessagesOfItsLoad) {
    // Each load prints its diagnostics and then its plain messages before the next load begins.
    // Missing values are judged only after the last values file: refused.val alone gives status 2,
    // refused.val followed by good.val gives 0. The --set words are numbered like the lines of one
    // file, yet each refused one brings its own "Error while loading initial values".
    const Case cases[] = {
        {"formula errors, the note and the specified line",
         {"bad.frm"},
         Then(BadFormulasFindings,
              {ParseLogNote, "Errors in file with formulas, see PARSE.LOG for details"}),
         1},
        {"a ';' missing at the end of a line",
         {"semicolon.frm"},
         {"semicolon.frm:2:1: error: a ';' may be missing at the end of line 1 [^^^ОШИБКА: "
          "ожидается знак операции]",
          "semicolon.frm:2: error: not a single formula was read [ОШИБКА: не прочитано ни одной "
          "формулы!]",
          ParseLogNote, "Errors in file with formulas, see PARSE.LOG for details"},
         1},
        {"a function the language does not have",
         {"sinh.frm"},
         {"sinh.frm:2:12: error: Sinh is not a function of the formula language: the functions "
          "are Abs, Sign, Sin, Cos, Tan, Arcsin, Arccos, Arctan, Ln, Exp, Sqrt [^^^ОШИБКА: "
          "ожидается знак операции]",
          ParseLogNote, "Errors in file with formulas, see PARSE.LOG for details"},
         1},
        {"formulas that are likely not meant",
         {"odd.frm"},
         {"odd.frm:1:8: warning: the sign belongs to the term: -a^2 is (-a)^2, not -(a^2); write "
          "-(a^2) if that is meant",
          "odd.frm:1:17: warning: the exponent 0.5 is not whole and is rounded to 0 (4^0.5 is "
          "4^0 = 1)",
          "odd.frm:1:27: warning: the text after the \";\" is not read: \"dY/dt= 1;\" (every "
          "formula begins on a line of its own)",
          // Where the constant first stood, found once the whole file is read.
          "odd.frm:1:23: warning: the constant Xx is one letter away from the variable X: a "
          "likely typo (a constant needs a value of its own)"},
         0},
        {"refused values lines and the values still missing",
         {"--values", "refused.val", "good.frm"},
         RefusedValuesAloneErr,
         2},
        {"the missing values only after the last file",
         {"--values", "refused.val", "--values", "good.val", "good.frm"},
         Then(RefusedValuesFindings,
              {"Error while loading initial values", "Not all initial values are defined",
               "Pause in calculations"}),
         0},
        {"bounds lines that fit no form, and the step limit in force",
         {"--values", "good.val", "--bounds", "bounds.bou", "--calls", "1", "good.frm"},
         Then(BoundsFindings, {"Pause in calculations"}),
         0},
        {"byte order marks and a Unicode minus",
         {"--values", "minus.val", "--bounds", "bom.bou", "--calls", "1", "bom.frm"},
         {"bom.frm:1: warning: a UTF-8 byte order mark at the start of the file is passed over; "
          "the file is read as Windows-1251",
          "minus.val:1:5: warning: U+2212 MINUS SIGN is UTF-8 text, not Windows-1251: write '-'",
          "minus.val:1: error: '\xE2\x88\x92"
          "1' is not a number",
          "minus.val:2: error: no value for the variable X: add a line X = ... to an initial "
          "values file",
          "Error while loading initial values", "Not all initial values are defined",
          "bom.bou:1: warning: a UTF-8 byte order mark at the start of the file is passed over; "
          "the file is read as Windows-1251",
          "Initial state is undefined"},
         2},
        {"refused --set lines, each at its number",
         {"--values", "good.val", "--set",
          "a = \xE2\x88\x92"
          "1",
          "--set", "Q=1", "--calls", "1", "good.frm"},
         {"--set:1:5: warning: U+2212 MINUS SIGN is UTF-8 text, not Windows-1251: write '-'",
          "--set:1: error: '\xE2\x88\x92"
          "1' is not a number",
          "Error while loading initial values",
          "--set:2: error: unknown name 'Q': the model has no variable or constant of that name",
          "Error while loading initial values", "Pause in calculations"},
         0},
        {"a file's Windows-1251 letters quoted in UTF-8",
         {"--values", "cyrillic.val", "--calls", "1", "good.frm"},
         {"cyrillic.val:1: error: 'Икс' is not a name: a name begins with a Latin letter and "
          "holds up to 11 Latin letters and digits",
          "Error while loading initial values", "Pause in calculations"},
         0},
        {"a clean run says nothing more",
         {"--values", "good.val", "--calls", "1", "good.frm"},
         {"Pause in calculations"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // --quiet-diagnostics leaves the messages alone, in the same order.
        const BatchResult quiet =
            ExpectFindings([this](const std::vector<std::string>& words) { return Dir.Run(words); },
                           c.Words, 0, c.Err, c.Status);
        // No message is taken for a diagnostic.
        for (const std::string& line : SplitLines(quiet.Err))
            EXPECT_FALSE(std::regex_match(line, DiagnosticForm)) << line;
    }
}

// The parse log is written as for the file without its byte order mark.
TEST_F(BatchDiagnostics, AByteOrderMarkLeavesTheParseLogOfTheFileWithoutIt) {
    EXPECT_EQ(Dir.Run({"--print-model", "bom.frm"}).Out,
              Dir.Run({"--print-model", "good.frm"}).Out);
    EXPECT_EQ(Dir.Read("parse.log"), "1: dX/dt= a*X;\n");
    // good.frm was the later of the two runs above, so the log just read may be its own; bom.frm
    // is run once more by itself before the next look. The single line expected then also shows
    // that a run replaces the log instead of adding to it.
    Dir.Run({"bom.frm"});
    EXPECT_EQ(Dir.Read("parse.log"), "1: dX/dt= a*X;\n");
}

// A values file that cannot be read again (a pipe) still has the missing values named at its
// last line.
TEST_F(BatchDiagnostics, TheMissingValuesOfAPipeStandAtItsLastLine) {
    // The "environment" is a pipe into the tool, which the shell takes as it stands.
    const BatchResult r = Dir.Run({"--values", "/dev/stdin", "good.frm"}, "cat refused.val |");
    // The status of a shell pipeline is that of its last command, here the tool's and not cat's.
    EXPECT_EQ(r.Status, 2);
    const std::vector<std::string> lines = SplitLines(r.Err);
    ASSERT_EQ(lines.size(), 8u) << r.Err;
    // The 6 has to be kept while the pipe is being read, since the lines cannot be counted
    // afterwards.
    EXPECT_EQ(lines[4], "/dev/stdin:6: error: no value for the constant A: add a line A = ... to "
                        "an initial values file");
}

// The note names the log where it was written.
TEST_F(BatchDiagnostics, TheNoteNamesTheLogGiven) {
    // The name has a space to show that the suggested command quotes it, so that a shell takes it
    // as one word, while the sentence before gives it bare.
    const BatchResult r = Dir.Run({"--log", "my log.txt", "bad.frm"});
    EXPECT_NE(r.Err.find("note: the parse log my log.txt holds every line with its messages, in "
                         "Windows-1251; in a UTF-8 terminal: iconv -f cp1251 -t utf-8 'my "
                         "log.txt'\n"),
              std::string::npos);
}

} // namespace
} // namespace zorv::test
