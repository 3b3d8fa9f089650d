/*
 * Checks the text lines that describe a model's state, obtained both as one list and one at a time
 * by index. The lines come in a set order: the time, one line for each variable, a heading, the
 * step limit if it is set, and one line for each restriction. Both ways must agree on that order
 * and on the number of lines.
 */
#include "model/ValueLines.h"

#include "ModelBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

using test::MakeModel;

// Goes by the count and the single lines alone, so a wrong count or a shifted index shows against
// AllValueLines.
std::vector<std::string> LinesOneByOne(const FormulaSystem& model) {
    std::vector<std::string> lines;
    for (int i = 0; i < ValueLineCount(model); ++i)
        lines.push_back(ValueLine(model, i));
    return lines;
}

TEST(ValueLines, BeforeInitialValuesEveryVariableIsUndefined) {
    // Without PrepareRunState there are no values to print. The constant A gets no line.
    auto model = MakeModel({"X", "Y", "Z"}, {"", "", ""}, {"A"});
    const std::vector<std::string> expected = {"t=0", "X=undefined", "Y=undefined", "Z=undefined",
                                               "Restrictions on variables:"};
    EXPECT_EQ(AllValueLines(*model), expected);
    EXPECT_EQ(LinesOneByOne(*model), expected);
    // The time and three variables make 4; the heading and what follows it are not counted.
    EXPECT_EQ(ValuePartLineCount(*model), 4);
}

TEST(ValueLines, ValuesUndefinedFlagsStepLimitAndRestrictions) {
    auto model = MakeModel({"X", "Y", "Longname"}, {"", "", ""});
    model->PrepareRunState();
    model->StepCounter = -12;
    model->Values[1] = 1.5f;
    model->Values[2] = 2.0f;
    model->Undefined[2] = 1;
    // A float cannot hold this number exactly, so the expected text ends in 7749. At twelve
    // characters it also outgrows the width of ten to which shorter values are padded.
    model->Values[3] = -1234.5678f;
    model->StepLimitSet = true;
    model->StepLimit = 500;
    // Record 0 is a placeholder. A missing bound leaves out its side of the text, and only upper
    // bounds are padded.
    model->Restrictions = {Restriction{}, Restriction{1, 0.0f, 1.0f, true, true},
                           Restriction{3, -2.5f, 0.0f, true, false}};
    model->RestrictionCount = 2;
    const std::vector<std::string> expected = {"t=-12",
                                               "X=  1.500000",
                                               "Y=undefined",
                                               "Longname=-1234.567749",
                                               "Restrictions on variables:",
                                               "t<=500",
                                               "0.000000<=X<=  1.000000",
                                               "-2.500000<=Longname"};
    EXPECT_EQ(AllValueLines(*model), expected);
    EXPECT_EQ(LinesOneByOne(*model), expected);

    // Without the step limit its line goes, and the records move up.
    model->StepLimitSet = false;
    // One time line, three variables, the heading and two records make 7, so the valid indices are
    // 0 to 6, and those outside give an empty text.
    EXPECT_EQ(ValueLineCount(*model), 7);
    EXPECT_EQ(ValueLine(*model, 5), "0.000000<=X<=  1.000000");
    EXPECT_EQ(ValueLine(*model, 6), "-2.500000<=Longname");
    EXPECT_EQ(LinesOneByOne(*model), AllValueLines(*model));
    EXPECT_EQ(ValueLine(*model, 7), "");
    EXPECT_EQ(ValueLine(*model, -1), "");
}

} // namespace
} // namespace zorv
