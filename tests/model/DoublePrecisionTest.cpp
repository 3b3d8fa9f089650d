// Double precision: models read with Precision::Double compute in double by the rules of
// single precision, every engine gives the same bits, and the parse log is the same.

#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace zorv {
namespace {

struct LoadedModel {
    std::unique_ptr<FormulaSystem> Model;
    InitialState State;
    std::string Log;
};

std::unique_ptr<LoadedModel> Load(const std::string& formulas, const std::string& values,
                                  Precision precision, EngineKind engine) {
    auto loaded = std::make_unique<LoadedModel>();
    std::istringstream formulaText(formulas);
    std::ostringstream log;
    EngineOptions options;
    options.Kind = engine;
    options.Real = precision;
    loaded->Model = ReadFormulaFile(formulaText, log, nullptr, options);
    loaded->Log = log.str();
    if (loaded->Model == nullptr)
        return loaded;
    loaded->Model->PrepareRunState();
    loaded->State.AttachModel(*loaded->Model);
    std::istringstream valueText(values);
    EXPECT_TRUE(ReadInitialValues(loaded->State, valueText, nullptr)) << values;
    loaded->Model->ResetToInitialState();
    return loaded;
}

uint64_t Bits(double value) {
    return std::bit_cast<uint64_t>(value);
}

constexpr EngineKind Engines[] = {EngineKind::Reference, EngineKind::Compiled, EngineKind::Jit};

// X's value after one engine call (ten steps) of "dX/dt= formula;" in double, none when X becomes
// undefined.
std::optional<double> OneStep(const std::string& formula, const std::string& values,
                              EngineKind engine) {
    const auto loaded =
        Load("dX/dt= " + formula + ";\n", "X = 0\n" + values, Precision::Double, engine);
    if (loaded->Model == nullptr) {
        ADD_FAILURE() << formula << "\n" << loaded->Log;
        return std::nullopt;
    }
    FormulaSystem& model = *loaded->Model;
    model.Step();
    if (model.Undefined[1])
        return std::nullopt;
    // The float arrays hold the double state rounded.
    EXPECT_EQ(std::bit_cast<uint32_t>(model.Values[1]),
              std::bit_cast<uint32_t>(static_cast<float>(model.DoubleValues[1])))
        << formula;
    return model.DoubleValues[1];
}

TEST(DoublePrecision, SmallFormulasGiveTheDoubleValuesByHand) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* Formula;
        const char* Values;
        double Expected; // NaN: X becomes undefined
    };
    const Case cases[] = {
        {"0.1 + 0.2", "", 0.1 + 0.2},
        {"1/3", "", 1.0 / 3.0},
        {"-0.1 * 3", "", -0.1 * 3.0},
        {"C * C", "C = 0.1\n", 0.1 * 0.1},
        // The exponent rounds to a whole number in double: 2.5000000001 is 3, not 2.
        {"2 ^ 2.5000000001", "", 8.0},
        {"2 ^ 2.5", "", 4.0},
        {"0.1 ^ 3", "", (1.0 * 0.1) * 0.1 * 0.1},
        {"0.1 ^ -2", "", 1.0 / ((1.0 * 0.1) * 0.1)},
        {"10 ^ 400", "", none},
        {"0 ^ -1", "", none},
        {"1e39 * 1", "", 1e39},
        {"1e300 * 1e300", "", none},
        {"1e400 * 0", "", none},
        {"1 / 0", "", none},
        {"Exp(100)", "", std::exp(100.0)},
        {"Exp(1000)", "", none},
        {"Ln(0)", "", none},
        {"Sqrt(-1e-300)", "", none},
        {"Tan(1)", "", std::sin(1.0) / std::cos(1.0)},
        {"Sin(0.1) + Cos(0.1)", "", std::sin(0.1) + std::cos(0.1)},
        {"Arcsin(0.3)", "", std::atan(0.3 / std::sqrt(1.0 - 0.3 * 0.3))},
        {"Arcsin(-1)", "", -1.5707963267948966},
        {"Arccos(-0.5)", "", std::atan(std::sqrt(1.0 - 0.25) / -0.5)},
        {"Arccos(0)", "", 1.5707963267948966},
        {"Arccos(1.0000001)", "", none},
        {"Arctan(1e10)", "", std::atan(1e10)},
        {"Abs(-0.1) + Sign(-3)", "", 0.1 - 1.0},
        // t is the step counter converted exactly: after a call of ten steps from 2^24 + 1 it
        // is 2^24 + 11, which is no float.
        {"t", "T = 16777217\n", 16777227.0},
    };
    for (const Case& c : cases) {
        for (const EngineKind engine : Engines) {
            const std::optional<double> value = OneStep(c.Formula, c.Values, engine);
            const std::string what =
                std::string(c.Formula) + " with " + std::string(EngineKindName(engine));
            if (std::isnan(c.Expected)) {
                EXPECT_FALSE(value.has_value()) << what << " gives " << value.value_or(0.0);
                continue;
            }
            ASSERT_TRUE(value.has_value()) << what;
            EXPECT_EQ(Bits(*value), Bits(c.Expected))
                << what << ": " << *value << " not " << c.Expected;
        }
    }
}

// Arccos by its arctangent form gives -pi/3 at -0.5 in both precisions, not 2pi/3.
TEST(DoublePrecision, ArccosOfMinusAHalfIsMinusAThirdOfPiInBothPrecisions) {
    const auto single =
        Load("dX/dt= Arccos(-0.5);\n", "X = 0\n", Precision::Single, EngineKind::Reference);
    ASSERT_NE(single->Model, nullptr);
    single->Model->Step();
    EXPECT_EQ(single->Model->Values[1], static_cast<float>(-M_PI / 3));
    const std::optional<double> wide = OneStep("Arccos(-0.5)", "", EngineKind::Reference);
    ASSERT_TRUE(wide.has_value());
    EXPECT_NEAR(*wide, -M_PI / 3, 2e-16);
}

// The values file is read in double too: a value is the double nearest to its text.
TEST(DoublePrecision, ValuesAreReadInDouble) {
    const auto loaded = Load("dX/dt= X;\n", "X = 0.1\n", Precision::Double, EngineKind::Compiled);
    ASSERT_NE(loaded->Model, nullptr) << loaded->Log;
    EXPECT_EQ(Bits(loaded->Model->DoubleValues[1]), Bits(0.1));
    EXPECT_EQ(loaded->Model->Values[1], 0.1f);
    loaded->Model->Step();
    EXPECT_EQ(Bits(loaded->Model->DoubleValues[1]), Bits(0.1));
}

TEST(DoublePrecision, TheParseLogIsTheSameInBothPrecisions) {
    for (const char* name : {"counter", "henon", "logistic", "predprey", "undefined"}) {
        std::ifstream file(std::string(ZORV_EXAMPLES) + "/" + name + ".frm");
        std::stringstream text;
        text << file.rdbuf();
        const std::string broken = text.str() + "dZ/dt = 1.5 + * 2;\n";
        for (const std::string& formulas : {text.str(), broken}) {
            const auto single = Load(formulas, "", Precision::Single, EngineKind::Reference);
            const auto wide = Load(formulas, "", Precision::Double, EngineKind::Reference);
            EXPECT_FALSE(single->Log.empty()) << name;
            EXPECT_EQ(single->Log, wide->Log) << name;
        }
    }
}

// Hénon from (0, 0) in double against the same loop written by hand, bit for bit, with every
// engine over a thousand calls.
TEST(DoublePrecision, HenonFromTheOriginMatchesAHandWrittenDoubleLoop) {
    std::ifstream file(std::string(ZORV_EXAMPLES) + "/henon.frm");
    std::stringstream formulas;
    formulas << file.rdbuf();
    for (const EngineKind engine : Engines) {
        const auto loaded =
            Load(formulas.str(), "X = 0\nY = 0\na = 1.4\nb = 0.3\n", Precision::Double, engine);
        ASSERT_NE(loaded->Model, nullptr) << loaded->Log;
        FormulaSystem& model = *loaded->Model;
        EXPECT_EQ(model.ActiveEngine(), EngineThatRuns(engine));
        double x = 0.0;
        double y = 0.0;
        const double a = 1.4;
        const double b = 0.3;
        for (int call = 1; call <= 1000; ++call) {
            model.Step();
            ASSERT_EQ(model.BufferCount, 10);
            for (int k = 1; k <= 10; ++k) {
                const double next = 1.0 - a * x * x + y;
                y = b * x;
                x = next;
                ASSERT_EQ(Bits(model.DoubleBuffers[static_cast<std::size_t>(k)][1]), Bits(x))
                    << EngineKindName(engine) << " call " << call << " buffer " << k;
                ASSERT_EQ(Bits(model.DoubleBuffers[static_cast<std::size_t>(k)][2]), Bits(y));
            }
        }
        EXPECT_EQ(Bits(model.DoubleValues[1]), Bits(x));
        EXPECT_EQ(model.StepCounter, 10000);
    }
}

// Copies run on in double, and ResetToInitialState goes back to the double start.
TEST(DoublePrecision, CopiesAndResetsKeepTheDoubleState) {
    const auto loaded =
        Load("dX/dt= X * 1.0000000001;\n", "X = 0.1\n", Precision::Double, EngineKind::Compiled);
    ASSERT_NE(loaded->Model, nullptr) << loaded->Log;
    FormulaSystem& model = *loaded->Model;
    model.Step();
    const std::unique_ptr<FormulaSystem> copy = model.Copy();
    EXPECT_TRUE(copy->IsDouble());
    model.Step();
    copy->Step();
    EXPECT_EQ(Bits(copy->DoubleValues[1]), Bits(model.DoubleValues[1]));
    double x = 0.1;
    for (int i = 0; i < 20; ++i)
        x *= 1.0000000001;
    EXPECT_EQ(Bits(model.DoubleValues[1]), Bits(x));
    model.ResetToInitialState();
    EXPECT_EQ(Bits(model.DoubleValues[1]), Bits(0.1));
}

// A restriction keeps its float bounds; the double value is compared with them as it is.
TEST(DoublePrecision, RestrictionsCompareTheDoubleValue) {
    const auto loaded = Load("dX/dt= 0.1;\n", "X = 0\n", Precision::Double, EngineKind::Compiled);
    ASSERT_NE(loaded->Model, nullptr) << loaded->Log;
    FormulaSystem& model = *loaded->Model;
    model.RestrictionCount = 1;
    model.Restrictions.resize(2);
    model.Restrictions[1] = Restriction{1, 0.0f, 0.1f, false, true};
    model.Step();
    // 0.1 as a double lies below the float 0.1, which is 0.100000001...
    EXPECT_EQ(model.ExitConditionIndex(), -1);
    model.Restrictions[1].High = 0.099999994f;
    EXPECT_EQ(model.ExitConditionIndex(), 1);
}

} // namespace
} // namespace zorv
