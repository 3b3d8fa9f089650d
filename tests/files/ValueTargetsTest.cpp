#include "files/ValueTargets.h"

#include "../analysis/FamilyModels.h"
#include "files/LineSource.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zorv {
namespace {

TEST(ValueTargets, FindsConstantsAndStartValuesByName) {
    test::LoadedModel henon = test::Henon();
    const FormulaSystem& model = *henon.Model;
    const auto x = FindValueTarget(model, "x");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->Is, ValueTarget::Kind::StartValue);
    EXPECT_EQ(x->Index, 1);
    const auto b = FindValueTarget(model, "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Is, ValueTarget::Kind::Constant);
    EXPECT_EQ(b->Index, 2);
    EXPECT_FALSE(FindValueTarget(model, "Q"));
    EXPECT_FALSE(FindValueTarget(model, "t"));
    EXPECT_FALSE(FindValueTarget(model, "1a"));
    EXPECT_EQ(ValueOf(model, *b), 0.3f);
}

// A setting is one more values line: the reader's own rules, and the reset once all is
// defined.
TEST(ValueTargets, SettingsGoThroughTheInitialValuesReader) {
    test::LoadedModel logistic = test::LoadModel("dX/dt= r*X*(1 - X);\n", {});
    InitialState& state = *logistic.State;
    EXPECT_TRUE(ApplySetting(state, "X = 0.25"));
    EXPECT_FALSE(state.AllDefined());
    EXPECT_FALSE(ApplySetting(state, "r = 3 4"));
    EXPECT_FALSE(ApplySetting(state, "Q = 1"));
    EXPECT_FALSE(ApplySetting(state, "r"));
    EXPECT_TRUE(ApplySetting(state, " r = 3.5e0 "));
    EXPECT_TRUE(state.AllDefined());
    EXPECT_EQ(logistic.Model->Values[1], 0.25f);
    EXPECT_TRUE(ApplySetting(state, "t = 100"));
    EXPECT_EQ(logistic.Model->StartStep, 100);
    EXPECT_EQ(logistic.Model->StepCounter, 100);

    // A line longer than a file's line is cut as one: its 256th character is not read.
    EXPECT_TRUE(ApplySetting(state, "r=" + std::string(252, ' ') + "2"));
    EXPECT_EQ(logistic.Model->ConstValues[1], 2.0f);
    EXPECT_FALSE(ApplySetting(state, "r=" + std::string(253, ' ') + "3"));
    EXPECT_TRUE(ApplySetting(state, "r=3" + std::string(252, ' ') + "and the rest"));
    EXPECT_EQ(logistic.Model->ConstValues[1], 3.0f);
}

TEST(LineLength, AWholeLineIsCutAsAFilesLineIs) {
    EXPECT_EQ(LineAsRead(std::string(255, 'x')), std::string(255, 'x'));
    EXPECT_FALSE(LineIsCut(std::string(255, 'x')));
    EXPECT_EQ(LineAsRead(std::string(255, 'x') + "yz"), std::string(255, 'x'));
    EXPECT_TRUE(LineIsCut(std::string(256, 'x')));
    EXPECT_EQ(LineAsRead(""), "");
}

// The Python module's signed indices name the same targets, and a value given by index is
// given as a values line gives it: marked, and the model reset once every value is known.
TEST(ValueTargets, SignedIndicesAndGivenValues) {
    test::LoadedModel henon = test::LoadModel("dX/dt= 1 - a*X*X + Y;\ndY/dt= b*X;\n", {});
    FormulaSystem& model = *henon.Model;
    InitialState& state = *henon.State;
    model.PrepareRunState();
    struct Case {
        int Index;
        std::optional<ValueTarget::Kind> Is;
    };
    for (const Case& c : {Case{1, ValueTarget::Kind::StartValue},
                          {2, ValueTarget::Kind::StartValue},
                          {-1, ValueTarget::Kind::Constant},
                          {-2, ValueTarget::Kind::Constant},
                          {0, std::nullopt},
                          {3, std::nullopt},
                          {-3, std::nullopt}}) {
        const auto target = TargetOfSignedIndex(model, c.Index);
        ASSERT_EQ(target.has_value(), c.Is.has_value()) << c.Index;
        if (target) {
            EXPECT_EQ(target->Is, *c.Is) << c.Index;
            EXPECT_EQ(SignedIndex(*target), c.Index);
        }
    }
    const ValueTarget a = *FindValueTarget(model, "a");
    EXPECT_EQ(SignedIndex(a), -1);
    EXPECT_FALSE(GivenValue(state, a));
    GiveValue(state, a, 1.4f);
    EXPECT_EQ(GivenValue(state, a), 1.4f);
    GiveValue(state, *TargetOfSignedIndex(model, -2), 0.3f);
    GiveValue(state, *TargetOfSignedIndex(model, 1), 0.5f);
    EXPECT_FALSE(state.AllDefined());
    EXPECT_NE(model.Values[1], 0.5f);
    GiveValue(state, *TargetOfSignedIndex(model, 2), 0.25f);
    EXPECT_TRUE(state.AllDefined());
    EXPECT_EQ(model.Values[1], 0.5f); // reset to the initial state
    EXPECT_EQ(model.Values[2], 0.25f);
}

} // namespace
} // namespace zorv
