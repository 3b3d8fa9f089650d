// The findings the readers report to a sink: where, how bad and what they say; and that a
// sink changes nothing the readers write or return.

#include "files/Diagnostics.h"
#include "ParseTestSupport.h"
#include "files/BoundsReader.h"
#include "files/FormulaFileParser.h"
#include "files/Identifier.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "files/MissingValues.h"
#include "files/ParseMessageTable.h"
#include "files/ParseMessages.h"
#include "model/FormulaSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

// "line:column kind: text [log text]", the column left out when there is none.
std::string Shown(const Finding& f) {
    // A finding about the file as a whole still carries a line number, so "1 error: not a single
    // formula was read" is the shape for no column, and "2:15 error: ..." the shape with one.
    std::string shown = std::to_string(f.Where.Line);
    // Columns count from 1, so a column of 0 stands for none and the colon is left out with it.
    if (f.Where.Column > 0)
        shown += ":" + std::to_string(f.Where.Column);
    // The last branch takes whatever is neither an error nor a warning, so a further kind would be
    // shown as a note.
    shown += f.Kind == FindingKind::Error     ? " error: "
             : f.Kind == FindingKind::Warning ? " warning: "
                                              : " note: ";
    shown += f.Text;
    // The brackets show which findings also have a message in the log. Warnings in the tables
    // below have none, so a warning that gained a log text would fail the comparison.
    if (!f.LogText.empty())
        shown += " [" + f.LogText + "]";
    return shown;
}

// The sink's own order is kept, so comparing two of these lists checks the order and the number of
// the findings as well as their wording.
std::vector<std::string> ShownAll(const Diagnostics& sink) {
    std::vector<std::string> shown;
    for (const Finding& f : sink.Findings())
        shown.push_back(Shown(f));
    return shown;
}

// What one reading leaves behind, held as plain values so that it outlives the streams, the sink
// and the model, and two readings can be compared field by field.
struct FormulaReading {
    std::string Log;
    bool Model = false;
    std::vector<std::string> Findings;
    // Runs parallel to Findings: the number at an index belongs to the finding at the same index.
    // The numbers count log lines from 0.
    std::vector<int32_t> LogLines;
};

// Parses the text from memory and gathers the results. Without a sink the parser gets a null
// pointer, so Findings and LogLines come back empty whatever the text holds, while Log and Model
// are filled as usual.
FormulaReading ReadFormulas(const std::string& text, bool withSink = true,
                            Precision precision = Precision::Single) {
    std::istringstream in(text);
    std::ostringstream log;
    Diagnostics sink;
    FormulaReading reading;
    EngineOptions options;
    options.Real = precision;
    // Just the fact that a model was made is kept; the model itself is destroyed at the end of
    // this statement.
    reading.Model = ReadFormulaFile(in, log, withSink ? &sink : nullptr, options) != nullptr;
    reading.Log = log.str();
    reading.Findings = ShownAll(sink);
    for (const Finding& f : sink.Findings())
        reading.LogLines.push_back(f.LogLine);
    return reading;
}

using Lines = std::vector<std::string>;

// Each file is parsed afresh and its whole list of findings compared, so an extra warning fails a
// case as surely as a missing error. Files that hold one good formula do without the closing "not
// a single formula was read", which keeps their lists to the finding under test.
TEST(FormulaFindings, EveryErrorOfTheLogAtItsMarkerAndEveryLikelyMistake) {
    struct Case {
        std::string File;
        Lines Findings;
    };
    // In the second case the ";" is the 12th character after three leading blanks, hence column
    // 15. Among the sign warnings, -X^3 draws none because an odd power gives the same value
    // either way, and neither do the subtraction "- X^2" and the bracketed -(X^2). An exponent
    // halfway between two whole numbers goes to the even one: 0.5 to 0, 2.5 to 2.
    const Case cases[] = {
        // The errors of the compiler, at the marker's position; the column counts the
        // blanks trimmed off the line.
        {"dX/dt= a*X + ;\n",
         {"1:14 error: a term is expected: the expression ends with an operator or a sign "
          "[^^^ОШИБКА: ожидается терм]",
          "1 error: not a single formula was read [ОШИБКА: не прочитано ни одной формулы!]"}},
        {"dX/dt= 1;\n   dY/dt= (a+b;\n",
         {"2:15 error: closing brackets are missing before the \";\" [^^^ОШИБКА: недостает "
          "закрывающих скобок]"}},
        {"dX/dt= Sin x;\n",
         {"1:12 error: a function name must be followed by its argument in brackets [^^^ОШИБКА: "
          "ожидается левая скобка]",
          "1 error: not a single formula was read [ОШИБКА: не прочитано ни одной формулы!]"}},
        {"dX/dt= 1;\ndX/dt= 2;\n",
         {"2:1 error: a second formula for the variable X [^^^ОШИБКА: повторная формула для "
          "переменной X]"}},
        {"dX/dt =1;\ndY/dt= 1;\n",
         {"1:5 error: the time variable must be named t or n, with no blank before the \"=\" "
          "[^^^ОШИБКА: переменная времени должна иметь имя t либо n]"}},
        {"dY/dt= 1;\nX/dt=1;\n",
         {"2:1 error: the formula does not begin with dX/dt=, where X is a name [^^^ОШИБКА: "
          "формула не начинается с dX/dt=, где X - идентификатор]"}},
        {"dY/dt= 1;\ndX/dt= 2x;\n",
         {"2:8 error: neither a number nor a name: a name begins with a Latin letter and holds "
          "up to 11 Latin letters and digits [^^^ОШИБКА: некорректный идентификатор]"}},
        {"dY/dt= 1;\ndX/dt= a +\n",
         {"2 error: the file ends before the formula does: its \";\" is missing [ОШИБКА: конец "
          "файла встречен раньше конца формулы]",
          "2:11 error: error in the expression: an operator where a term is due, two signs in a "
          "row, or the end of the file [^^^ОШИБКА в выражении]"}},
        // Two terms in a row: a formula run on into the next line for want of its ';', or a
        // name taken for a function; the log's message stays.
        {"dX/dt= a*X\ndY/dt= b*Y;\n",
         {"2:1 error: a ';' may be missing at the end of line 1 [^^^ОШИБКА: ожидается знак "
          "операции]",
          "2 error: not a single formula was read [ОШИБКА: не прочитано ни одной формулы!]"}},
        {"dX/dt= 1;\ndY/dt= (a +\n  b)*Y\n\ndZ/dt= 2;\n",
         {"5:1 error: a ';' may be missing at the end of line 3 [^^^ОШИБКА: ожидается знак "
          "операции]"}},
        {"dX/dt= 1;\ndY/dt= Sinh(Y) + X*Floor (Y) + (Mod(X)) + Max(X) + Atan2(X);\n",
         {"2:12 error: Sinh is not a function of the formula language: the functions are Abs, "
          "Sign, Sin, Cos, Tan, Arcsin, Arccos, Arctan, Ln, Exp, Sqrt [^^^ОШИБКА: ожидается знак "
          "операции]"}},
        {"dX/dt= 1;\ndY/dt= 2*floor(Y);\n",
         {"2:15 error: floor is not a function of the formula language: the functions are Abs, "
          "Sign, Sin, Cos, Tan, Arcsin, Arccos, Arctan, Ln, Exp, Sqrt [^^^ОШИБКА: ожидается знак "
          "операции]"}},
        {"dX/dt= 1;\ndY/dt= (Mod(X, 2));\ndZ/dt= Max(X, Y);\ndW/dt= Atan2(X, Y);\n",
         {"2:12 error: Mod is not a function of the formula language: the functions are Abs, "
          "Sign, Sin, Cos, Tan, Arcsin, Arccos, Arctan, Ln, Exp, Sqrt [^^^ОШИБКА: ожидается знак "
          "операции]",
          "3:11 error: Max is not a function of the formula language: the functions are Abs, "
          "Sign, Sin, Cos, Tan, Arcsin, Arccos, Arctan, Ln, Exp, Sqrt [^^^ОШИБКА: ожидается знак "
          "операции]",
          "4:13 error: Atan2 is not a function of the formula language: the functions are Abs, "
          "Sign, Sin, Cos, Tan, Arcsin, Arccos, Arctan, Ln, Exp, Sqrt [^^^ОШИБКА: ожидается знак "
          "операции]"}},
        // Two terms in a row otherwise: the message's own reading.
        {"dX/dt= 1;\ndY/dt= 2 X + (1)(2);\n",
         {"2:10 error: an operator is expected between two terms [^^^ОШИБКА: ожидается знак "
          "операции]"}},
        // Legal, but likely not meant.
        {"dX/dt= X^0.5 + 2^2.5 + X^2;\n",
         {"1:10 warning: the exponent 0.5 is not whole and is rounded to 0 (4^0.5 is 4^0 = 1)",
          "1:18 warning: the exponent 2.5 is not whole and is rounded to 2 (4^0.5 is 4^0 = 1)"}},
        {"dX/dt= -X^2 + a*-X^4 - X^2 + -X^3 + -(X^2) + -X^-2;\n",
         {"1:8 warning: the sign belongs to the term: -a^2 is (-a)^2, not -(a^2); write -(a^2) "
          "if that is meant",
          "1:17 warning: the sign belongs to the term: -a^2 is (-a)^2, not -(a^2); write -(a^2) "
          "if that is meant",
          "1:46 warning: the sign belongs to the term: -a^2 is (-a)^2, not -(a^2); write -(a^2) "
          "if that is meant"}},
        {"dX/dt= -2^2;\n",
         {"1:8 warning: the sign belongs to the term: -a^2 is (-a)^2, not -(a^2); write -(a^2) "
          "if that is meant"}},
        {"dX/dt= Xx + X0 + a;\ndVel/dt= Velo + Spead;\ndSpeed/dt= 1;\n",
         {"1:8 warning: the constant Xx is one letter away from the variable X: a likely typo "
          "(a constant needs a value of its own)",
          "2:10 warning: the constant Velo is one letter away from the variable Vel: a likely "
          "typo (a constant needs a value of its own)",
          "2:17 warning: the constant Spead is one letter away from the variable Speed: a "
          "likely typo (a constant needs a value of its own)"}},
        {"dX/dt= Y; dY/dt= X;\n",
         {"1:11 warning: the text after the \";\" is not read: \"dY/dt= X;\" (every formula "
          "begins on a line of its own)"}},
        // Text pasted from UTF-8 documents.
        {"dX/dt= \xE2\x88\x92X;\n",
         {"1:8 warning: U+2212 MINUS SIGN is UTF-8 text, not Windows-1251: write '-'",
          "1:8 error: neither a number nor a name: a name begins with a Latin letter and holds "
          "up to 11 Latin letters and digits [^^^ОШИБКА: некорректный идентификатор]",
          "1 error: not a single formula was read [ОШИБКА: не прочитано ни одной формулы!]"}},
        {"dX/dt= a\xC2\xA0*X;\n",
         {"1:9 warning: U+00A0 NO-BREAK SPACE is UTF-8 text, not Windows-1251: write a blank",
          "1:8 error: neither a number nor a name: a name begins with a Latin letter and holds "
          "up to 11 Latin letters and digits [^^^ОШИБКА: некорректный идентификатор]",
          "1 error: not a single formula was read [ОШИБКА: не прочитано ни одной формулы!]"}},
        {"\xEF\xBB\xBF"
         "dX/dt= X;\n",
         {"1 warning: a UTF-8 byte order mark at the start of the file is passed over; the file "
          "is read as Windows-1251"}},
        // The examples' kind of file: nothing to say.
        {"dX/dt= a*X - b*X*Y;\ndY/dt= -c*Y + d*X*Y;\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // The order is that of reporting, not of columns: the no-break space case has its warning
        // at 1:9 before the error at 1:8, and the unfinished formula has the finding for the end
        // of the file before the one at 2:11.
        EXPECT_EQ(ReadFormulas(c.File).Findings, c.Findings);
    }
}

// An exponent is named as the model computes it: in double precision the numeral read to the
// nearest double, which may not be whole where its float is, or may be nearer its whole
// number. The log is the same in both precisions.
TEST(FormulaFindings, NameTheExponentInTheModelsPrecision) {
    // Neighbouring floats near 2 and 3 lie about 0.00000024 apart, so 2.00000001 becomes exactly
    // 2, 3.0000001 becomes exactly 3 and 2.4999999999 becomes 2.5. A double keeps all three apart
    // from those values.
    const std::string file =
        "dX/dt= X^2.00000001 + X^0.5 + X^-2.5 + X^(3.0000001) + X^2.4999999999;\n";
    const FormulaReading single = ReadFormulas(file, true, Precision::Single);
    const FormulaReading wide = ReadFormulas(file, true, Precision::Double);
    const std::string rounded = " is not whole and is rounded to ";
    const std::string example = " (4^0.5 is 4^0 = 1)";
    // The exponents at columns 10 and 42 are whole once read as floats and draw no warning; the
    // last one is named 2.5, the value the float holds, not the numeral in the file.
    EXPECT_EQ(single.Findings, (Lines{"1:25 warning: the exponent 0.5" + rounded + "0" + example,
                                      "1:33 warning: the exponent -2.5" + rounded + "-2" + example,
                                      "1:58 warning: the exponent 2.5" + rounded + "2" + example}));
    // All five exponents are fractional as doubles. The last is rounded to 2 in both precisions,
    // but here because it lies below 2.5, and in single precision because the tie goes to the even
    // number.
    EXPECT_EQ(wide.Findings,
              (Lines{"1:10 warning: the exponent 2.00000001" + rounded + "2" + example,
                     "1:25 warning: the exponent 0.5" + rounded + "0" + example,
                     "1:33 warning: the exponent -2.5" + rounded + "-2" + example,
                     "1:42 warning: the exponent 3.0000001" + rounded + "3" + example,
                     "1:58 warning: the exponent 2.4999999999" + rounded + "2" + example}));
    // A warning does not refuse the formula, so both readings still give a model.
    EXPECT_TRUE(single.Model);
    EXPECT_TRUE(wide.Model);
    EXPECT_EQ(wide.Log, single.Log);
    // The file is a single line ending in a newline, so its echo is the text behind "1: ". The
    // warnings go to the sink and leave no trace in the log.
    EXPECT_EQ(wide.Log, "1: " + file);
}

// The viewer marks the log lines that hold the messages.
TEST(FormulaFindings, NameTheLogLineOfTheirMessage) {
    // Two broken formulas with an empty line between them make the log lines drift away from the
    // file's lines, so the two numberings cannot be mistaken for each other.
    const FormulaReading reading = ReadFormulas("dX/dt= a +;\n\ndY/dt= 2x;\n");
    // The empty line is echoed too, as "2: " with nothing behind it. The second message takes two
    // lines, a marker and an explanation, before the line about the rest of the formula.
    EXPECT_EQ(reading.Log, "1: dX/dt= a +;\n" + Marker(11, "^^^ОШИБКА: ожидается терм") +
                               Cp("   ---Остальная часть формулы не анализируется (до \";\")\n") +
                               "2: \n3: dY/dt= 2x;\n" +
                               Marker(8, "^^^ОШИБКА: некорректный идентификатор") +
                               std::string(11, ' ') +
                               Cp(" идентификатор начинается с лат.буквы и содержит до 11 символов "
                                  "(лат.букв и цифр)\n") +
                               Cp("   ---Остальная часть формулы не анализируется (до \";\")\n") +
                               Cp("ОШИБКА: не прочитано ни одной формулы!\n"));
    EXPECT_EQ(reading.LogLines, (std::vector<int32_t>{1, 5, 8}));
}

// The readings of two terms in a row change the finding only: the log is the operator message
// at the second term, as it always was.
TEST(FormulaFindings, TwoTermsInARowKeepTheirLog) {
    const std::string rest = Cp("   ---Остальная часть формулы не анализируется (до \";\")\n");
    const std::string operatorExpected = "^^^ОШИБКА: ожидается знак операции";
    // The marker stands at column 1 under the second line, where dY begins, because that is the
    // second term; the line that may lack its ";" is named in the finding alone.
    EXPECT_EQ(ReadFormulas("dX/dt= a*X\ndY/dt= b*Y;\n").Log,
              "1: dX/dt= a*X\n2: dY/dt= b*Y;\n" + Marker(1, operatorExpected) + rest +
                  Cp("ОШИБКА: не прочитано ни одной формулы!\n"));
    // Sinh is taken for a name, so the second term starts at its bracket, column 12. The finding
    // has the same position although its text speaks of the name before it.
    EXPECT_EQ(ReadFormulas("dX/dt= Sinh(X) + 1;\n").Log,
              "1: dX/dt= Sinh(X) + 1;\n" + Marker(12, operatorExpected) + rest +
                  Cp("ОШИБКА: не прочитано ни одной формулы!\n"));
}

// What is read, written and returned is the same with a sink and without.
TEST(FormulaFindings, LeaveTheLogAndTheModelAsTheyAre) {
    // The files cover refused formulas, a file with warnings but no error, pasted UTF-8 text, a
    // repeated variable and an empty file, so the comparison runs through successful and failing
    // readings alike.
    const std::string files[] = {
        "dX/dt= a*X + ;\ndY/dt= b*Y;\n",
        "dX/dt= -X^2.5 + Xx; dY/dt= 1;\n",
        "  dX/dt = (a+b;\n  c;\ndY/dt= 1;\n",
        "dX/dt= \xE2\x88\x92X \xE2\x80\x9Cq\xE2\x80\x9D;\n",
        "dX/dt= 1;\ndX/dt= 2;\n",
        "dX/dt= a*X\ndY/dt= b*Y;\n",
        "dX/dt= Sinh(X) + Floor(X);\ndY/dt= 2*Y\n(Y);\n",
        "",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const FormulaReading with = ReadFormulas(file, true);
        const FormulaReading without = ReadFormulas(file, false);
        // Findings are left out of the comparison because the reading without a sink has none to
        // show.
        EXPECT_EQ(with.Log, without.Log);
        EXPECT_EQ(with.Model, without.Model);
    }
}

// Every example's log is the echo of its lines and nothing else, and nothing is found in it.
TEST(FormulaFindings, TheExamplesGiveTheirEchoAndNoFinding) {
    const std::filesystem::path examples = std::filesystem::path(ZORV_SOURCE_DIR) / "examples";
    // Guards against an empty pass: if the directory held no .frm file, the loop would check
    // nothing and the test would still succeed.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".frm")
            continue;
        SCOPED_TRACE(entry.path().string());
        // Binary mode hands over line ends as they are in the file, so the parser and the echo
        // built below start from the same bytes on every platform.
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        std::string echo;
        // The expected log is rebuilt apart from the parser: lines are numbered from 1, trimmed
        // and ended with a newline, even the last one if the file does not end in one. A final
        // newline in the file adds no further numbered line.
        std::istringstream lines(text.str());
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number)
            echo += std::to_string(number) + ": " + std::string(TrimControls(line)) + "\n";
        const FormulaReading reading = ReadFormulas(text.str());
        EXPECT_TRUE(reading.Model);
        EXPECT_EQ(reading.Log, echo);
        EXPECT_EQ(reading.Findings, Lines{});
        ++count;
    }
    EXPECT_GE(count, 5);
}

// A byte order mark is no part of the first line: the log is that of the file without it.
TEST(FormulaFindings, AByteOrderMarkIsPassedOverWithOrWithoutASink) {
    const std::string plain = "dX/dt= a*X;\n  dY/dt= 1;\n";
    for (const bool withSink : {true, false}) {
        const FormulaReading marked = ReadFormulas("\xEF\xBB\xBF" + plain, withSink);
        EXPECT_TRUE(marked.Model);
        EXPECT_EQ(marked.Log, "1: dX/dt= a*X;\n2: dY/dt= 1;\n");
    }
    // Only at the start of the file.
    const FormulaReading later = ReadFormulas("dY/dt= 1;\n\xEF\xBB\xBF"
                                              "dX/dt= 1;\n");
    EXPECT_FALSE(later.Model);
}

// --- initial values ------------------------------------------------------------------------

class LoadFindings : public ::testing::Test {
protected:
    // Gives each test a new model with the variables X and Y and the constants a and b, none of
    // them with a value read yet. The assertion leaves SetUp before the null pointer could be
    // used.
    void SetUp() override {
        std::istringstream in("dX/dt= a*X;\ndY/dt= b;\n");
        std::ostringstream log;
        Model = ReadFormulaFile(in, log);
        ASSERT_NE(Model, nullptr);
        Model->PrepareRunState();
        // The state works on this very model and not on a copy: the tests read values through
        // State and then find them in Model.
        State.AttachModel(*Model);
    }
    // Each call has a sink of its own, so the findings are those of this text alone, but the
    // values read stay in State and add up over the calls of one test. The verdict goes to ok
    // because the return value is taken by the findings.
    std::vector<std::string> Read(const std::string& text, bool& ok) {
        std::istringstream in(text);
        Diagnostics sink;
        ok = ReadInitialValues(State, in, &sink);
        return ShownAll(sink);
    }
    std::unique_ptr<FormulaSystem> Model;
    // Declared after Model, so it is destroyed first and the model it is attached to outlives it.
    InitialState State;
};

TEST_F(LoadFindings, EveryRefusedLineWithItsNumberAndWhy) {
    struct Case {
        std::string Line;
        std::string Why; // empty: accepted
    };
    // Upper and lower case name the same thing: "t = 5" is accepted, and "T = 10.5" is refused for
    // its fraction and not as an unknown name. A number is read as far as it goes, so "5OO", with
    // two letters O, is told as the number 5 followed by 'OO'.
    const Case cases[] = {
        {"X = 1", ""},
        {"t = 5", ""},
        {"Z = 1", "unknown name 'Z': the model has no variable or constant of that name"},
        {"X = abc", "'abc' is not a number"},
        {"X = 1 2", "something after the number: '2'"},
        {"X = 1 ; start", "something after the number: '; start'"},
        {"   ", "a line of blanks is refused: leave the line empty"},
        {"X: 1", "no '=': a line reads NAME = VALUE"},
        {"= 1", "no name before the '='"},
        {"X =", "no value after the '='"},
        {"2x = 1",
         "'2x' is not a name: a name begins with a Latin letter and holds up to 11 Latin letters "
         "and digits"},
        {"T = 10.5", "the step must be a whole number, not '10.5'"},
        {"T = 10 x", "something after the number: 'x'"},
        {"X = 1;", "something after the number: ';'"},
        {"X = 5OO", "something after the number: 'OO'"},
        {"X = \xE2\x88\x92"
         "1",
         "'\xE2\x88\x92"
         "1' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        bool ok = false;
        // The line under test comes third, after a good line and an empty one. The empty line is
        // accepted but still counted, which is why the expected findings begin with 3; a line of
        // blanks, by contrast, is refused.
        const std::vector<std::string> found = Read("a = 1\n\n" + c.Line + "\n", ok);
        EXPECT_EQ(ok, c.Why.empty());
        // The same verdict as the reader without a sink gives.
        EXPECT_EQ(ReadInitialValuesLine(State, c.Line), c.Why.empty());
        if (c.Why.empty()) {
            EXPECT_EQ(found, Lines{});
        } else {
            ASSERT_FALSE(found.empty());
            // The error is looked for at the end of the list because a warning may come before it:
            // the pasted minus sign is first reported as UTF-8 text and then makes the value no
            // number.
            EXPECT_EQ(found.back(), "3 error: " + c.Why);
        }
    }
}

TEST_F(LoadFindings, UnicodeAndAByteOrderMark) {
    bool ok = false;
    EXPECT_EQ(Read("\xEF\xBB\xBFX = 1\nX = \xE2\x88\x92"
                   "1\n",
                   ok),
              (Lines{"1 warning: a UTF-8 byte order mark at the start of the file is passed over; "
                     "the file is read as Windows-1251",
                     "2:5 warning: U+2212 MINUS SIGN is UTF-8 text, not Windows-1251: write '-'",
                     "2 error: '\xE2\x88\x92"
                     "1' is not a number"}));
    EXPECT_FALSE(ok);
    // X keeps the value from the first line: a refused line changes nothing, and the lines
    // accepted before it stay in force. Index 1 is X and index 2 is Y, in the order of the
    // formulas.
    EXPECT_EQ(Model->InitialValues[1], 1.0f);
    // Without a sink the mark is passed over all the same.
    std::istringstream marked("\xEF\xBB\xBFY = 3\n");
    EXPECT_TRUE(ReadInitialValues(State, marked));
    EXPECT_EQ(Model->InitialValues[2], 3.0f);
}

// A line cut at 255 characters is told where the cut begins, in each of the three files; a line
// of exactly 255 characters before its CR LF is whole.
TEST_F(LoadFindings, ACutLineIsToldWhereTheCutBegins) {
    // Starts at the colon so that each use can put its own line number in front. Column 256 is the
    // first character that is not read.
    const std::string cutWarning =
        ":256 warning: the line is longer than 255 characters: the rest of it is not read";
    bool ok = false;
    EXPECT_EQ(
        Read("a = 1\nX = 1" + std::string(300, ' ') + "\nb = 2" + std::string(250, ' ') + "\r\n",
             ok),
        Lines{"2" + cutWarning});
    EXPECT_TRUE(ok);
    // The 9 stands at column 258, behind the cut. Had it been read, the line would no longer fit
    // the form of a step limit and a second warning would follow.
    std::istringstream bounds("t <= 50" + std::string(250, ' ') + "9\n");
    Diagnostics sink;
    ReadBounds(State, bounds, &sink);
    EXPECT_EQ(ShownAll(sink), Lines{"1" + cutWarning});
    // The formula has 16 characters before its 250 blanks, so the cut falls among the blanks and
    // takes the final ";" with the rest. The formula is left without an end and no model is made.
    const FormulaReading formulas =
        ReadFormulas("dX/dt= r*X*(1-X)" + std::string(250, ' ') + "+0*X;\n");
    EXPECT_FALSE(formulas.Model);
    ASSERT_FALSE(formulas.Findings.empty());
    // The cut is reported ahead of the errors it causes, so a reader of the list meets the reason
    // first.
    EXPECT_EQ(formulas.Findings.front(), "1" + cutWarning);
}

TEST_F(LoadFindings, TheValuesStillMissingAreNamedAll) {
    std::istringstream in("X = 1\n");
    ASSERT_TRUE(ReadInitialValues(State, in));
    std::vector<std::string> texts;
    for (const MissingValue& missing : MissingValues(State))
        texts.push_back(MissingValueText(missing));
    // Variables come before constants, and the constants written a and b in the formulas are named
    // in capitals.
    EXPECT_EQ(texts, (Lines{"no value for the variable Y: add a line Y = ... to an initial values "
                            "file",
                            "no value for the constant A: add a line A = ... to an initial values "
                            "file",
                            "no value for the constant B: add a line B = ... to an initial values "
                            "file"}));
    // These lines add to the earlier reading, so X need not be given again. The small y fills the
    // variable Y.
    std::istringstream rest("y=1\na=1\nb=2\n");
    ASSERT_TRUE(ReadInitialValues(State, rest));
    EXPECT_TRUE(MissingValues(State).empty());
}

// --- bounds --------------------------------------------------------------------------------

TEST_F(LoadFindings, BoundsLinesThatFitNoFormAreWarnedOf) {
    struct Case {
        std::string Line;
        std::string Why; // empty: it fits a form
    };
    // The order of the checks shows in the cases: "=>" alone is told as a wrong sign although both
    // its sides are empty. A limit may not be strict from below, so "T > 10" is ignored, while "t
    // <= 500" is a step limit.
    const Case cases[] = {
        {"0 <= X <= 10", ""},
        {"t <= 500", ""},
        {"abs(P)<5", "'abs(P)' is not a name: a bound compares a state variable, or t, with a "
                     "number"},
        {"t <= 5OO", "'5OO' is not a number"},
        {"X => 5", "write '>=' or '<=', not '=>' or '=<'"},
        {"=>", "write '>=' or '<=', not '=>' or '=<'"},
        {"X < ", "a side of a comparison is empty"},
        {"X", "no comparison sign (<, <=, >, >= or =)"},
        {"X < Y", "it compares two names: a bound compares a state variable, or t, with a number"},
        {"1 < 2",
         "it compares two numbers: a bound compares a state variable, or t, with a number"},
        {"A < 1", "'A' is a named constant: bounds apply to state variables only"},
        {"Z < 1", "'Z' is not a variable of the model"},
        {"5 > X > 0", "a double bound reads LOW < X < HIGH"},
        {"T > 10", "a step limit reads t <= N (or N >= t): t > N does not end a run"},
        {"T < 10.5", "the step limit must be a whole number, not '10.5'"},
        {"0 < t < 10", "the step is bounded only by a step limit, such as t <= 500"},
        {"   ", "no comparison sign (<, <=, >, >= or =)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // The empty first line draws no warning but moves the line under test to number 2; a line
        // of nothing but blanks is warned of.
        std::istringstream in("\n" + c.Line + "\n");
        Diagnostics sink;
        ReadBounds(State, in, &sink);
        // Unlike a refused initial value, a bound that fits no form is a warning: the line is
        // ignored and the run goes on without it.
        if (c.Why.empty())
            EXPECT_EQ(ShownAll(sink), Lines{});
        else
            EXPECT_EQ(
                ShownAll(sink),
                Lines{"2 warning: the line fits no form of a bound and is ignored: " + c.Why});
    }
}

TEST_F(LoadFindings, TheStepLimitInForceWhenThereAreSeveral) {
    std::istringstream in("t <= 100\nX < 5\nn = 200\nt < 300\n");
    Diagnostics sink;
    ReadBounds(State, in, &sink);
    // The last line wins, not the smallest or the first limit: 100, then 200, then 300. The strict
    // "t < 300" gives 300 just as "<=" would.
    EXPECT_EQ(Model->StepLimit, 300);
    EXPECT_EQ(ShownAll(sink), (Lines{"4 warning: the step limit of this line, 300, is in force: "
                                     "the last step-limit line wins over the earlier ones (lines "
                                     "1, 3)"}));
    std::istringstream marked("\xEF\xBB\xBFX < 7\n");
    Diagnostics markSink;
    EXPECT_EQ(ReadBounds(State, marked, &markSink).Kept, 1);
    // The bound X < 5 of the first reading has given way to 7, which also shows that the mark did
    // not become part of the name.
    EXPECT_EQ(Model->Restrictions[1].High, 7.0f);
    EXPECT_EQ(ShownAll(markSink), (Lines{"1 warning: a UTF-8 byte order mark at the start of the "
                                         "file is passed over; the file is read as Windows-1251"}));
}

// --- the documents -------------------------------------------------------------------------

std::string FileText(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string and no error of its own; the search for
    // the table in it then fails the test.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The README and the help hold the message table as the code makes it; after a change of a
// message, paste what build/src/zorv-message-table --markdown (or --html) prints.
TEST(MessageTable, TheDocumentsHoldTheTableOfTheCode) {
    const std::filesystem::path source = ZORV_SOURCE_DIR;
    // The table must stand in the document as one unbroken piece, character for character, so a
    // change of spacing or of the order of rows fails here too.
    EXPECT_NE(FileText(source / "README.md").find(ParseMessageTableMarkdown()), std::string::npos);
    EXPECT_NE(FileText(source / "resources/help/diagnostics.html").find(ParseMessageTableHtml()),
              std::string::npos);
}

TEST(MessageTable, EveryMessageHasAnEnglishReading) {
    for (const ParseMessageRow& row : ParseMessageRows()) {
        SCOPED_TRACE(std::string(row.Utf8));
        EXPECT_FALSE(row.English.empty());
    }
    // One row is checked in full, with its bars and its newline, to pin the layout that the
    // documents have to repeat.
    EXPECT_NE(ParseMessageTableMarkdown().find("| `^^^ОШИБКА: ожидается терм` | a term is "
                                               "expected: the expression ends with an operator "
                                               "or a sign |\n"),
              std::string::npos);
}

// A limited sink keeps what a stable sort by line would put first, whatever order the findings
// come in, and counts the others; an unlimited one keeps every finding as found.
TEST(LimitedSink, KeepsTheFirstFindingsInTheOrderOfTheLinesAndCountsTheRest) {
    struct Case {
        const char* What;
        std::size_t Limit;
        std::vector<std::pair<int32_t, const char*>> Added; // line and text, in the order found
        std::vector<std::string> Kept;
        std::size_t PassedOver;
    };
    const Case cases[] = {
        {"fewer than the limit, sorted by line", 3, {{2, "b"}, {1, "a"}}, {"1 a", "2 b"}, 0},
        {"as many as the limit", 2, {{1, "a"}, {2, "b"}}, {"1 a", "2 b"}, 0},
        {"past the limit in line order",
         2,
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}},
         {"1 a", "2 b"},
         2},
        {"one line's findings in the order found",
         2,
         {{1, "a"}, {1, "b"}, {1, "c"}},
         {"1 a", "1 b"},
         1},
        {"a late finding about an earlier line takes its place",
         3,
         {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {2, "late"}},
         {"1 a", "2 b", "2 late"},
         2},
        {"a late finding after the kept ones is counted",
         2,
         {{1, "a"}, {3, "c"}, {3, "late"}},
         {"1 a", "3 c"},
         1},
        {"a limit of none counts everything", 0, {{1, "a"}, {2, "b"}}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Diagnostics sink(c.Limit);
        for (const auto& [line, text] : c.Added)
            sink.Add(FindingKind::Error, {line, 0}, text);
        std::vector<std::string> kept;
        for (const Finding& f : sink.Findings())
            kept.push_back(std::to_string(f.Where.Line) + " " + f.Text);
        EXPECT_EQ(kept, c.Kept);
        EXPECT_EQ(sink.PassedOver(), c.PassedOver);
        // Holds for the limit of 0 as well: a sink that kept nothing but passed findings over is
        // not empty.
        EXPECT_FALSE(sink.Empty());
        // Taking the findings also sets the count of those passed over back to 0, so the sink is
        // as good as new afterwards.
        EXPECT_EQ(sink.Take().size(), c.Kept.size());
        EXPECT_EQ(sink.PassedOver(), 0u);
        EXPECT_TRUE(sink.Empty());
    }

    Diagnostics unlimited;
    for (int32_t line = 3000; line > 0; --line)
        unlimited.Add(FindingKind::Warning, {line, 0}, "w");
    ASSERT_EQ(unlimited.Findings().size(), 3000u);
    EXPECT_EQ(unlimited.Findings().front().Where.Line, 3000);
    EXPECT_EQ(unlimited.PassedOver(), 0u);
}

TEST(LimitedSink, TheNoteTextCountsWhatWasPassedOver) {
    // One finding takes the singular; the large number is written out without separators.
    EXPECT_EQ(MoreFindingsText("m.val", 1), "and 1 more finding in m.val");
    EXPECT_EQ(MoreFindingsText("m.val", 2999000), "and 2999000 more findings in m.val");
    EXPECT_EQ(ShownFindingLimit, 1000u);
}

} // namespace
} // namespace zorv::test
