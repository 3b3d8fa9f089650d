/*
 * Feeds "name = value" lines to ReadInitialValuesLine and whole streams to ReadInitialValues, then
 * checks where the values land. An InitialState is tied to a FormulaSystem by AttachModel; an
 * accepted line writes into that model's value arrays or its StartStep, and a stored value also
 * sets a flag in VarDefined or ConstDefined. AllDefined answers from those flags. The value arrays
 * are counted from 1 and have to be created by PrepareRunState before a value can be stored.
 */
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"

#include "../model/ModelBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zorv {
namespace {

using test::MakeModel;

// Variables X and Y, constants A and B, with their value arrays, and an attached record.
struct ValuesFixture {
    // Declared before State, so the model outlives the state that writes into it.
    std::unique_ptr<FormulaSystem> Model = MakeModel({"X", "Y"}, {"", ""}, {"A", "B"});
    InitialState State;
    ValuesFixture() {
        Model->PrepareRunState();
        // No case assigns 7, so this value shows that StartStep was left alone.
        Model->StartStep = 7;
        State.AttachModel(*Model);
    }
};

TEST(InitialValues, AcceptsAndRejectsLineForms) {
    struct Case {
        const char* Line;
        bool Accepted;
        float X;       // InitialValues[X] afterwards (0 when untouched)
        float A;       // ConstValues[A] afterwards
        int32_t Start; // StartStep afterwards (7 when untouched)
    };
    // T and N in either case mean the start step and take only a whole number that fits 32 bits,
    // so "T = 10.5" and "T = 99999999999" are refused. Nothing but blanks may follow a value.
    const Case cases[] = {
        {"x=2", true, 2.0f, 0.0f, 7},
        {"X = -1.5e-2", true, -0.015f, 0.0f, 7},
        {"  X\t=  4  ", true, 4.0f, 0.0f, 7},
        {"A = 3", true, 0.0f, 3.0f, 7},
        {"a=.5", true, 0.0f, 0.5f, 7},
        {"T = 100", true, 0.0f, 0.0f, 100},
        {"n=100", true, 0.0f, 0.0f, 100},
        {"T = -5", true, 0.0f, 0.0f, -5},
        {"N=+3", true, 0.0f, 0.0f, 3},
        {"T = 10.5", false, 0.0f, 0.0f, 7},
        {"T = 99999999999", false, 0.0f, 0.0f, 7},
        {"X = 1 2", false, 0.0f, 0.0f, 7},
        {"X = 1 ; start", false, 0.0f, 0.0f, 7},
        {"X: 1", false, 0.0f, 0.0f, 7},
        {"= 1", false, 0.0f, 0.0f, 7},
        {"X =", false, 0.0f, 0.0f, 7},
        {"Z = 1", false, 0.0f, 0.0f, 7},
        {"1X = 1", false, 0.0f, 0.0f, 7},
        {"X = abc", false, 0.0f, 0.0f, 7},
        {"X == 1", false, 0.0f, 0.0f, 7},
        {"   ", false, 0.0f, 0.0f, 7},
        {"", false, 0.0f, 0.0f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        ValuesFixture f;
        EXPECT_EQ(ReadInitialValuesLine(f.State, c.Line), c.Accepted);
        EXPECT_EQ(f.Model->InitialValues[1], c.X);
        EXPECT_EQ(f.Model->ConstValues[1], c.A);
        EXPECT_EQ(f.Model->StartStep, c.Start);
        // No accepted case assigns zero, so a nonzero expected value is the same as a set flag.
        EXPECT_EQ(f.State.VarDefined[1], c.X != 0.0f ? 1 : 0);
        EXPECT_EQ(f.State.ConstDefined[1], c.A != 0.0f ? 1 : 0);
    }
}

TEST(InitialValues, RejectedLinesDoNotStopTheFile) {
    ValuesFixture f;
    // Two lines are refused, "Z = 1" and "X = 1 2", which makes the result false, yet the lines
    // after them still count. The refused second X leaves 10 in place, and the last line is read
    // without a line end.
    std::istringstream file("X = 10\r\nZ = 1\n\nY = 5\nX = 1 2\na=1.1\nb = 0.4\nt = 3");
    EXPECT_FALSE(ReadInitialValues(f.State, file));
    EXPECT_EQ(f.Model->InitialValues[1], 10.0f);
    EXPECT_EQ(f.Model->InitialValues[2], 5.0f);
    EXPECT_EQ(f.Model->ConstValues[1], 1.1f);
    EXPECT_EQ(f.Model->ConstValues[2], 0.4f);
    EXPECT_EQ(f.Model->StartStep, 3);
    EXPECT_TRUE(f.State.AllDefined());
}

TEST(InitialValues, EmptyLinesArePassedOverButBlankLinesAreNot) {
    ValuesFixture f;
    std::istringstream empty("X=1\n\n\nY=2\n");
    EXPECT_TRUE(ReadInitialValues(f.State, empty));
    std::istringstream blank("X=1\n \n");
    EXPECT_FALSE(ReadInitialValues(f.State, blank));
}

TEST(InitialValues, ASecondFileAddsToTheFirst) {
    ValuesFixture f;
    std::istringstream first("X = 1\nY = 2\nA = 3\n");
    EXPECT_TRUE(ReadInitialValues(f.State, first));
    // The result of reading speaks only of the form of the lines; B is still without a value.
    EXPECT_FALSE(f.State.AllDefined());
    // Flags add up over files, while a repeated name takes the later value: X goes from 1 to 9.
    std::istringstream second("B = 4\nX = 9\n");
    EXPECT_TRUE(ReadInitialValues(f.State, second));
    EXPECT_TRUE(f.State.AllDefined());
    EXPECT_EQ(f.Model->InitialValues[1], 9.0f);
    EXPECT_EQ(f.Model->InitialValues[2], 2.0f);
    EXPECT_EQ(f.Model->ConstValues[1], 3.0f);
    EXPECT_EQ(f.Model->ConstValues[2], 4.0f);
}

TEST(InitialValues, AllDefinedFollowsTheFlags) {
    InitialState unattached;
    EXPECT_FALSE(unattached.AllDefined());
    EXPECT_FALSE(ReadInitialValuesLine(unattached, "X = 1"));

    // With no constants the flag list is empty, and that must not keep AllDefined from becoming
    // true.
    auto noConstants = MakeModel({"X"}, {""});
    noConstants->PrepareRunState();
    InitialState state;
    state.AttachModel(*noConstants);
    EXPECT_TRUE(state.ConstDefined.empty());
    EXPECT_FALSE(state.AllDefined());
    EXPECT_TRUE(ReadInitialValuesLine(state, "X = 1"));
    EXPECT_TRUE(state.AllDefined());
}

TEST(InitialValues, AVariableNamedTNeverGetsAValue) {
    // The start step wins over a variable of the same name, and "T = 4.5" is not tried again as a
    // value of that variable. Its flag therefore stays unset.
    auto model = MakeModel({"T"}, {""});
    model->PrepareRunState();
    InitialState state;
    state.AttachModel(*model);
    EXPECT_TRUE(ReadInitialValuesLine(state, "T = 4"));
    EXPECT_EQ(model->StartStep, 4);
    EXPECT_FALSE(ReadInitialValuesLine(state, "T = 4.5"));
    EXPECT_FALSE(state.AllDefined());
}

// Without the value arrays a line is refused rather than stored out of bounds.
TEST(InitialValues, RefusesValuesBeforeTheArraysExist) {
    auto model = MakeModel({"X"}, {""}, {"A"});
    InitialState state;
    state.AttachModel(*model);
    EXPECT_FALSE(ReadInitialValuesLine(state, "X = 1"));
    EXPECT_FALSE(ReadInitialValuesLine(state, "A = 1"));
    EXPECT_FALSE(state.AllDefined());
}

} // namespace
} // namespace zorv
