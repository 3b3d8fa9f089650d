// Every limit of the formula language, when exceeded, is an error of the formula that exceeds
// it: a marker line, the rest of the formula passed over, and no model.

#include "files/FormulaFileParser.h"

#include "ParseFixture.h"
#include "ParseTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace zorv::test;

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Repeat(const std::string& text, int count, const std::string& separator = "") {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += (i > 0 ? separator : "") + text;
    return result;
}

const std::string RestNotAnalysed =
    Cp("   ---Остальная часть формулы не анализируется (до \";\")\n");
const std::string NoFormula = Cp("ОШИБКА: не прочитано ни одной формулы!\n");

// The error log of a file whose only line is the formula, with the marker at the position.
std::string OneLineError(const std::string& formula, int position, const char* message) {
    return "1: " + formula + "\n" + Marker(position, message) + RestNotAnalysed + NoFormula;
}

// Many formulas "dVi/dt=1;", one identifier each.
std::string Formulas(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "dV" + std::to_string(i) + "/dt=1;\n";
    return text;
}

// A group of 19 items, written on a line of its own.
const std::string Group = "(" + Repeat("1", 10, "+") + ")";

// The right-hand side "G + G + ... + G" of 50 groups, 999 items, one group a line.
std::string FiftyGroups() {
    return Repeat(Group, 50, "+\n");
}

} // namespace

TEST(ParseLimits, AtMostHundredOperandsAtOneLevel) {
    const std::string hundred = "dX/dt=" + Repeat("1", 100, "+") + ";";
    EXPECT_NE(Load(hundred).Model, nullptr);
    // Brackets open a level of their own.
    EXPECT_NE(Load("dX/dt=" + Repeat("1", 99, "+") + "+(1+1);").Model, nullptr);

    const std::string more = "dX/dt=" + Repeat("1", 101, "+") + ";";
    const Loaded loaded = Load(more);
    EXPECT_EQ(loaded.Model, nullptr);
    EXPECT_EQ(loaded.Log,
              OneLineError(more, 207, "^^^ОШИБКА: слишком много операндов (более 100)"));
}

TEST(ParseLimits, AtMostHundredOperatorsAtOneLevel) {
    // 99 operators between 100 operands, a 100th, and a sign as the 101st.
    const std::string formula = "dX/dt=" + Repeat("1", 100, "+") + "+-1;";
    const Loaded loaded = Load(formula);
    EXPECT_EQ(loaded.Model, nullptr);
    EXPECT_EQ(loaded.Log,
              OneLineError(formula, 207, "^^^ОШИБКА: слишком много знаков операций (более 100)"));
}

TEST(ParseLimits, AtMostThousandItemsInOneFormula) {
    const char* const tooLong = "^^^ОШИБКА: слишком длинная формула (более 1000 элементов)";
    struct Case {
        const char* Name;
        std::string Body;     // after "dX/dt=" and a line end
        int Items;            // 0 when too long
        std::string LastLine; // of the echo
        int MarkerPosition;
    };
    const Case cases[] = {
        {"999 items", FiftyGroups() + ";", 999, "", 0},
        {"1000 items", "-(" + FiftyGroups() + ");", 1000, "", 0},
        {"the joining operator", FiftyGroups() + "\n+1;", 0, "+1;", 3},
        {"a sign", "-(-(" + FiftyGroups() + "));", 0, Group + "));", 23},
        {"a function", "sin(-(" + FiftyGroups() + "));", 0, Group + "));", 23},
    };
    for (const Case& c : cases) {
        const Loaded loaded = Load("dX/dt=\n" + c.Body + "\n");
        if (c.Items > 0) {
            ASSERT_NE(loaded.Model, nullptr) << c.Name;
            EXPECT_EQ(loaded.Model->Formulas[1].Count(), c.Items) << c.Name;
            continue;
        }
        EXPECT_EQ(loaded.Model, nullptr) << c.Name;
        const std::string tail =
            c.LastLine + "\n" + Marker(c.MarkerPosition, tooLong) + RestNotAnalysed + NoFormula;
        EXPECT_TRUE(EndsWith(loaded.Log, tail)) << c.Name;
    }
}

TEST(ParseLimits, AtMostHundredNestedBrackets) {
    const std::string hundred = "dX/dt=" + Repeat("(", 100) + "1" + Repeat(")", 100) + ";";
    EXPECT_NE(Load(hundred).Model, nullptr);

    const std::string more = "dX/dt=" + Repeat("(", 101) + "1" + Repeat(")", 101) + ";";
    const Loaded loaded = Load(more);
    EXPECT_EQ(loaded.Model, nullptr);
    EXPECT_EQ(
        loaded.Log,
        OneLineError(more, 107, "^^^ОШИБКА: слишком глубокая вложенность скобок (более 100)"));

    // A function's argument is a level as well.
    const std::string call = "dX/dt=" + Repeat("(", 100) + "sin(1)" + Repeat(")", 100) + ";";
    EXPECT_EQ(
        Load(call).Log,
        OneLineError(call, 110, "^^^ОШИБКА: слишком глубокая вложенность скобок (более 100)"));
}

TEST(ParseLimits, AtMostSixteenThousandIdentifiers) {
    const Loaded full = Load(Formulas(16000));
    ASSERT_NE(full.Model, nullptr);
    EXPECT_EQ(full.Model->VarCount, 16000);
    EXPECT_EQ(full.Model->VarNames[16000], "V16000");

    // Known names are still found; the 16001st identifier is marked where it stands.
    const Loaded inExpression = Load(Formulas(15999) + "dZ/dt= V1 + q;\n");
    EXPECT_EQ(inExpression.Model, nullptr);
    EXPECT_TRUE(EndsWith(inExpression.Log,
                         "16000: dZ/dt= V1 + q;\n" +
                             Marker(13, "^^^ОШИБКА: слишком много идентификаторов (более 16000)") +
                             RestNotAnalysed));

    const Loaded inHeader = Load(Formulas(16000) + "dZ/dt=1;\n");
    EXPECT_EQ(inHeader.Model, nullptr);
    EXPECT_TRUE(EndsWith(inHeader.Log,
                         "16001: dZ/dt=1;\n" +
                             Cp("    ^^^ОШИБКА: слишком много идентификаторов (более 16000)\n") +
                             RestNotAnalysed));
}
