/*
 * Loads whole formula files from strings and checks both results of the parser: the log, which
 * echoes the lines with messages under them, and the model, which exists only when no error was
 * found. A formula runs from its dX/dt= header to the first ";", possibly over several lines, and
 * after an error the rest of it is skipped so that the next one can be read. Names that have a
 * formula become variables and the remaining ones constants, each group numbered from 1.
 */
#include "files/FormulaFileParser.h"

#include "ParseFixture.h"
#include "ParseTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

using namespace zorv::test;
using zorv::CodeItem;
using zorv::FormulaSystem;
using zorv::ReadFormulaFile;

namespace {

// Logged once after the first error in a formula, whether it lies in the header or in the
// expression.
const char* const NotAnalysedRest = "   ---Остальная часть формулы не анализируется (до \";\")\n";
// Logged under each further line that is echoed while skipping to the ";" of a faulty formula.
const char* const NotAnalysedLine = "   ---не анализируется\n";
// Closes the log when not one formula was read without error; a single good formula is enough to
// leave it out, even though the model is still refused.
const char* const NoFormula = "ОШИБКА: не прочитано ни одной формулы!\n";
const char* const EndOfFile = "ОШИБКА: конец файла встречен раньше конца формулы\n";
const char* const BadHeader =
    "   ^^^ОШИБКА: формула не начинается с dX/dt=, где X - идентификатор\n";
const char* const BadVariable = "    ^^^ОШИБКА: некорректное имя переменной\n"
                                "       переменная начинается с лат.буквы и содержит до 11 "
                                "символов (лат.букв и цифр)\n";

// The number of blanks depends on where the first "=" stands. In "dX/dq=1;" it is character 6 and
// 4 blanks are expected, in "dX/dt =1;" character 7 and 5 blanks. With the three blanks of the
// text itself, the first "^" of the former lands in column 8, under the q when the line number has
// one digit.
std::string BadTime(int blanks) {
    return std::string(static_cast<std::size_t>(blanks), ' ') +
           Cp("   ^^^ОШИБКА: переменная времени должна иметь имя t либо n\n");
}

} // namespace

// The log is compared as a whole, so the order and number of messages matter as much as their
// wording. Each line is echoed with its number and without leading blanks, and blank lines count
// too. Skipping ends with the line that holds the ";", and anything after that sign is ignored.
TEST(FormulaFileParser, EchoesEveryLineWithItsMessages) {
    struct Case {
        const char* Name;
        std::string File;
        std::string Log; // Windows-1251
        // False as soon as any formula fails, even if the others are good.
        bool HasModel;
    };
    const Case cases[] = {
        {"error-free file", "dX/dt= a*X - b*X*Y;\n  \tdY/dt= -c*Y + d*X*Y;\n",
         "1: dX/dt= a*X - b*X*Y;\n2: dY/dt= -c*Y + d*X*Y;\n", true},
        {"CR LF, and a last line without its end", "dX/dt=1;\r\ndY/dt=X;",
         "1: dX/dt=1;\n2: dY/dt=X;\n", true},
        {"blank lines between formulas and inside one", "\ndX/dt=\n\n1;\n \ndY/dt=2;\n\n",
         "1: \n2: dX/dt=\n3: \n4: 1;\n5: \n6: dY/dt=2;\n7: \n", true},
        {"text after the semicolon", "dX/dt=1; ((( dY/dt=\n", "1: dX/dt=1; ((( dY/dt=\n", true},
        {"empty file", "", Cp(NoFormula), false},
        {"blank lines only", "\n \t\n", "1: \n2: \n" + Cp(NoFormula), false},
        {"blanks around the name and after the slash", "dX / dt= 1;\n", "1: dX / dt= 1;\n", true},
        {"capital D and N", "DX/DN=1;\n", "1: DX/DN=1;\n", true},
        {"a blank before the equals sign", "dX/dt =1;\n",
         "1: dX/dt =1;\n" + BadTime(5) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"blanks on both sides", "dX / dt = 1;\n",
         "1: dX / dt = 1;\n" + BadTime(7) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"another time name", "dX/dq=1;\n",
         "1: dX/dq=1;\n" + BadTime(4) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"an equals sign before the slash", "d=/dq=1;\n",
         "1: d=/dq=1;\n" + BadTime(1) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"no leading d", "X/dt=1;\n",
         "1: X/dt=1;\n" + Cp(BadHeader) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"no slash", "dX dt=1;\n",
         "1: dX dt=1;\n" + Cp(BadHeader) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"no d after the slash", "dX/=1;\n",
         "1: dX/=1;\n" + Cp(BadHeader) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"nothing after the slash", "dX/\n",
         "1: dX/\n" + Cp(BadHeader) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"no variable name", "d/dt=1;\n",
         "1: d/dt=1;\n" + Cp(BadVariable) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"underscore in the name", "d_x/dt=1;\n",
         "1: d_x/dt=1;\n" + Cp(BadVariable) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
        {"repeated formula", "dX/dt=1;\ndx/dt=2;\n",
         "1: dX/dt=1;\n2: dx/dt=2;\n" + Cp("    ^^^ОШИБКА: повторная формула для переменной X\n") +
             Cp(NotAnalysedRest),
         false},
        {"an expression error", "dX/dt=  a*X + ;\ndY/dt= b*Y;\n",
         "1: dX/dt=  a*X + ;\n" + std::string(18, ' ') + Cp("^^^ОШИБКА: ожидается терм\n") +
             Cp(NotAnalysedRest) + "2: dY/dt= b*Y;\n",
         false},
        {"an error three lines before the semicolon", "dX/dt= a b\n+ c\n\n+ e; f\ndY/dt=1;\n",
         "1: dX/dt= a b\n" + Marker(10, "^^^ОШИБКА: ожидается знак операции") +
             Cp(NotAnalysedRest) + "2: + c\n" + Cp(NotAnalysedLine) + "3: \n" +
             Cp(NotAnalysedLine) + "4: + e; f\n" + Cp(NotAnalysedLine) + "5: dY/dt=1;\n",
         false},
        {"an error on the line of the semicolon", "dX/dt= a b; c\ndY/dt=1;\n",
         "1: dX/dt= a b; c\n" + Marker(10, "^^^ОШИБКА: ожидается знак операции") +
             Cp(NotAnalysedRest) + "2: dY/dt=1;\n",
         false},
        {"a header error skips to the semicolon", "dX/dt =a\n+b;\ndY/dt=1;\n",
         "1: dX/dt =a\n" + BadTime(5) + Cp(NotAnalysedRest) + "2: +b;\n" + Cp(NotAnalysedLine) +
             "3: dY/dt=1;\n",
         false},
        {"end of the file inside the only formula", "dX/dt= a +\n",
         "1: dX/dt= a +\n" + Cp(EndOfFile) + Marker(11, "^^^ОШИБКА в выражении") +
             Cp(NotAnalysedRest) + Cp(NoFormula),
         false},
        {"end of the file inside the last formula", "dX/dt=1;\ndY/dt= (2\n\n",
         "1: dX/dt=1;\n2: dY/dt= (2\n3: \n" + Cp(EndOfFile) + Marker(1, "^^^ОШИБКА в выражении") +
             Cp(NotAnalysedRest),
         false},
        {"every formula reports its first error", "dX/dt= );\ndY/dt= 1 2;\ndZ/dt=1;\n",
         "1: dX/dt= );\n" + Marker(8, "^^^ОШИБКА: лишняя скобка") + Cp(NotAnalysedRest) +
             "2: dY/dt= 1 2;\n" + Marker(10, "^^^ОШИБКА: ожидается знак операции") +
             Cp(NotAnalysedRest) + "3: dZ/dt=1;\n",
         false},
        {"a blank before the equals sign in both headers", "dX/dt = a*X + ;\ndY/dt = b*Y;\n",
         "1: dX/dt = a*X + ;\n" + BadTime(5) + Cp(NotAnalysedRest) + "2: dY/dt = b*Y;\n" +
             BadTime(5) + Cp(NotAnalysedRest) + Cp(NoFormula),
         false},
        {"spaces before the equals sign in the worked example", "dX/dt = -a*X + Sin(t);\n",
         "1: dX/dt = -a*X + Sin(t);\n" + BadTime(5) + Cp(NotAnalysedRest) + Cp(NoFormula), false},
    };
    for (const Case& c : cases) {
        const Loaded loaded = Load(c.File);
        EXPECT_EQ(loaded.Log, c.Log) << c.Name;
        EXPECT_EQ(loaded.Model != nullptr, c.HasModel) << c.Name;
    }
}

TEST(FormulaFileParser, BuildsTheModelOfAnErrorFreeFile) {
    const Loaded loaded = Load("dX/dt= a*X - b*X*Y;\ndY/dt= -c*Y + d*X*Y;\n");
    // The checks below dereference the model, so the test must stop here if loading failed.
    ASSERT_NE(loaded.Model, nullptr);
    const FormulaSystem& model = *loaded.Model;
    EXPECT_EQ(model.VarCount, 2);
    EXPECT_EQ(model.ConstCount, 4);
    // Entry 0 belongs to time, so X and Y are 1 and 2. Y is used in the first formula before its
    // own header appears and still ends up as a variable.
    EXPECT_EQ(model.VarNames, (std::vector<std::string>{"T", "X", "Y"}));
    // Entry 0 is an empty filler that keeps constant numbers starting at 1, in step with the C(n)
    // items.
    EXPECT_EQ(model.ConstNames, (std::vector<std::string>{"", "A", "B", "C", "D"}));
    ASSERT_EQ(model.Formulas.size(), 3u);
    // Time has no formula, but its empty list keeps Formulas[i] lined up with VarNames[i].
    EXPECT_EQ(model.Formulas[0].Count(), 0);
    // a*X - b*X*Y: the product of constant 1 and variable 1 comes first, then constant 2 times
    // variables 1 and 2, and the minus joins the two products last.
    EXPECT_EQ(ItemsOf(model.Formulas[1]), (std::vector<CodeItem>{C(1), V(1), Op('*'), C(2), V(1),
                                                                 Op('*'), V(2), Op('*'), Op('-')}));
    EXPECT_EQ(ItemsOf(model.Formulas[2]),
              (std::vector<CodeItem>{C(3), Neg(), V(2), Op('*'), C(4), V(1), Op('*'), V(2), Op('*'),
                                     Op('+')}));
    // A stored formula is a full list.
    EXPECT_EQ(model.Formulas[1].Capacity(), model.Formulas[1].Count());
    // Parsing fills only names and formulas; the run state is not prepared yet.
    EXPECT_FALSE(model.HasRunState());
    EXPECT_TRUE(model.InitialValues.empty());
    EXPECT_EQ(model.ColorCount, 1);
    EXPECT_EQ(model.ColorStepInterval, 0);
    EXPECT_EQ(model.StartStep, 0);
    EXPECT_EQ(model.RestrictionCount, 0);
}

// Whether a name is a variable is settled by its having a formula anywhere in the file. In "dX/dt=
// k*Z;\ndz/dn= k+n;" k comes before Z, yet Z is variable 2 and K constant 1, as the groups are
// counted apart. In "dX/dt= Y; dY/dt= X;" the second formula follows a ";" on the same line and is
// ignored, so Y stays a constant.
TEST(FormulaFileParser, NumbersVariablesAndConstantsByFirstAppearance) {
    struct Case {
        const char* File;
        std::vector<std::string> VarNames;
        std::vector<std::string> ConstNames;
        std::vector<std::vector<CodeItem>> Formulas; // 1..n
    };
    const Case cases[] = {
        {"dX/dt=X;", {"T", "X"}, {}, {{V(1)}}},
        {"dX/dt= -a*X + Sin(t);",
         {"T", "X"},
         {"", "A"},
         {{C(1), Neg(), V(1), Op('*'), T(), F(3), Op('+')}}},
        {"dX/dt= a*Y;\ndY/dt= b*X;",
         {"T", "X", "Y"},
         {"", "A", "B"},
         {{C(1), V(2), Op('*')}, {C(2), V(1), Op('*')}}},
        {"dX/dt= Y;\ndY/dt= X;", {"T", "X", "Y"}, {}, {{V(2)}, {V(1)}}},
        {"dX/dt= Y; dY/dt= X;", {"T", "X"}, {"", "Y"}, {{C(1)}}},
        {"dX/dt= k*Z;\ndz/dn= k+n;",
         {"T", "X", "Z"},
         {"", "K"},
         {{C(1), V(2), Op('*')}, {C(1), T(), Op('+')}}},
        {"d Velocity /dt= velocity;", {"T", "Velocity"}, {}, {{V(1)}}},
    };
    for (const Case& c : cases) {
        const Loaded loaded = Load(c.File);
        ASSERT_NE(loaded.Model, nullptr) << c.File << "\n" << loaded.Log;
        const FormulaSystem& model = *loaded.Model;
        EXPECT_EQ(model.VarNames, c.VarNames) << c.File;
        EXPECT_EQ(model.ConstNames, c.ConstNames) << c.File;
        EXPECT_EQ(model.VarCount, static_cast<int16_t>(c.VarNames.size() - 1)) << c.File;
        // ConstNames has no filler entry when there are no constants, and subtracting 1 from an
        // unsigned size of 0 would wrap around instead of giving 0.
        EXPECT_EQ(model.ConstCount,
                  static_cast<int16_t>(c.ConstNames.empty() ? 0 : c.ConstNames.size() - 1))
            << c.File;
        // The loop below indexes Formulas up to the expected count, so a shorter list has to end
        // the test here.
        ASSERT_EQ(model.Formulas.size(), c.Formulas.size() + 1) << c.File;
        for (std::size_t i = 0; i < c.Formulas.size(); ++i)
            EXPECT_EQ(ItemsOf(model.Formulas[i + 1]), c.Formulas[i])
                << c.File << " formula " << i + 1;
    }
}

// With a two-digit line number the "^" stands right under the character; with one digit one
// column to its right, with three digits one column to its left.
TEST(FormulaFileParser, PlacesTheMarkerByTheEchoLayout) {
    struct Case {
        int LineNumber;
        int Shift; // marker column minus the column of the character in the echo
    };
    // The b is character 10 of the formula and the marker has 13 blanks before it. Counted from 0,
    // b stands in column 12 after "5: ", in 13 after "15: " and in 14 after "105: ", which gives
    // the shifts 1, 0 and -1.
    const Case cases[] = {{5, 1}, {15, 0}, {105, -1}};
    for (const Case& c : cases) {
        const std::string formula = "dX/dt= a b;";
        // One empty line fewer than the wanted number puts the formula on exactly that line.
        const Loaded loaded =
            Load(std::string(static_cast<std::size_t>(c.LineNumber - 1), '\n') + formula + "\n");
        const std::string echo = std::to_string(c.LineNumber) + ": " + formula + "\n";
        const std::size_t echoAt = loaded.Log.find(echo);
        ASSERT_NE(echoAt, std::string::npos) << c.LineNumber;
        const std::size_t markerAt = echoAt + echo.size();
        const auto characterColumn = static_cast<int>(echo.find(" b;") + 1);
        // Measured from the start of the marker's line, as characterColumn is from the start of
        // the echo, so the two can be subtracted.
        const auto markerColumn = static_cast<int>(loaded.Log.find('^', markerAt) - markerAt);
        EXPECT_EQ(markerColumn - characterColumn, c.Shift) << c.LineNumber;
    }
}

TEST(FormulaFileParser, ReadsOnWhenTheLogCannotBeWritten) {
    std::istringstream file("dX/dt=1;\n");
    std::ostringstream log;
    // With badbit set beforehand every write to the log fails without an exception, so the model
    // has to come from the input alone.
    log.setstate(std::ios::badbit);
    const auto model = ReadFormulaFile(file, log);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->VarCount, 1);
    // The caller finds out from the stream.
    EXPECT_TRUE(log.fail());
}
