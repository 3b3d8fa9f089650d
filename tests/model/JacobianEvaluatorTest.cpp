/*
 * Checks a JacobianEvaluator, which computes formula values in double together with their
 * derivatives by the state variables. Slopes worked out by hand and points that must fail come
 * first; then RandomFormula supplies postfix formulas whose values are set against the float
 * evaluator and whose gradients against central differences; last, products along directions are
 * set against the full matrix. Each model comes from MakeModel, and where it has constants
 * PrepareRunState has to run before they are written, since MakeModel makes no value arrays.
 * States and gradients count variables from 0, formulas and constants count from 1.
 */
#include "model/JacobianEvaluator.h"

#include "ModelBuilder.h"
#include "model/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zorv {
namespace {

using test::MakeModel;

struct Derivative {
    const char* Formula; // postfix in X
    double X;
    double Value;
    double Slope;
};

// Every operator and function at a point, against derivatives worked out by hand.
TEST(JacobianEvaluator, DerivativesOfEveryOperatorAndFunction) {
    const double x = 0.5;
    // Arccos at -0.5 is expected as -1.0472 and not 2.0944: its arctan form lies pi below the
    // usual branch for negative arguments, which leaves the slope as it was. Abs at 0 and Sign
    // count as having slope 0.
    const Derivative cases[] = {
        {"X 3 +", x, 3.5, 1.0},
        {"X 3 -", x, -2.5, 1.0},
        {"3 X -", x, 2.5, -1.0},
        {"X neg", x, -0.5, -1.0},
        {"X pos", x, 0.5, 1.0},
        {"X X *", x, 0.25, 1.0},
        {"1 X /", x, 2.0, -4.0},
        {"X 3 ^", x, 0.125, 0.75},
        {"X 2.6 ^", x, 0.125, 0.75}, // the exponent is rounded: X^3
        {"X -2 ^", x, 4.0, -16.0},
        {"X 0 ^", x, 1.0, 0.0},
        {"X Abs", -x, 0.5, -1.0},
        {"X Abs", 0.0, 0.0, 0.0},
        {"X Sign", x, 1.0, 0.0},
        {"X Sin", x, std::sin(x), std::cos(x)},
        {"X Cos", x, std::cos(x), -std::sin(x)},
        {"X Tan", x, std::tan(x), 1.0 / (std::cos(x) * std::cos(x))},
        {"X Arcsin", x, std::asin(x), 1.0 / std::sqrt(1.0 - x * x)},
        {"X Arccos", x, std::acos(x), -1.0 / std::sqrt(1.0 - x * x)},
        {"X Arccos", -x, -std::acos(x), -1.0 / std::sqrt(1.0 - x * x)},
        {"X Arctan", x, std::atan(x), 1.0 / (1.0 + x * x)},
        {"X Ln", x, std::log(x), 2.0},
        {"X Exp", x, std::exp(x), std::exp(x)},
        {"X Sqrt", x, std::sqrt(x), 0.5 / std::sqrt(x)},
        {"X Sin X *", x, std::sin(x) * x, std::cos(x) * x + std::sin(x)},
    };
    for (const Derivative& c : cases) {
        auto model = MakeModel({"X"}, {c.Formula});
        JacobianEvaluator jacobian(*model);
        double value = 0.0;
        double slope = 0.0;
        // With one variable the state, the value and the 1 by 1 Jacobian are single doubles, so
        // plain addresses serve as arrays.
        ASSERT_TRUE(jacobian.Evaluate(&c.X, nullptr, 1.0, &value, &slope)) << c.Formula;
        // Far tighter than the spacing of floats, about 6e-8 just above 0.5, so a sine or
        // logarithm rounded to float on the way would show.
        EXPECT_NEAR(value, c.Value, 1e-14) << c.Formula << " at " << c.X;
        EXPECT_NEAR(slope, c.Slope, 1e-13) << c.Formula << " at " << c.X;
    }
}

// Where the float evaluator fails, the derivatives fail too; and where a derivative does not
// exist.
TEST(JacobianEvaluator, FailsWhereTheValueFails) {
    // The float range applies although the arithmetic is in double: e^100, about 2.7e43, and 1e20
    // squared both exceed 3.4e38. Sqrt at 0 and Arcsin at 1 have values but infinite slopes, X *
    // lacks an operand, and 40000 is refused as an exponent even for a base of 1.
    const std::pair<const char*, double> cases[] = {
        {"1 X /", 0.0},     {"X Ln", 0.0},      {"X Ln", -1.0},    {"X Sqrt", -1e-4},
        {"X Arcsin", 1.5},  {"X Arccos", -2.0}, {"X -1 ^", 0.0},   {"X Exp", 100.0},
        {"X X *", 1e20},    {"X Sqrt", 0.0},    {"X Arcsin", 1.0}, {"X *", 1.0},
        {"X 40000 ^", 1.0},
    };
    for (const auto& [formula, x] : cases) {
        auto model = MakeModel({"X"}, {formula});
        JacobianEvaluator jacobian(*model);
        double value = 0.0;
        double slope = 0.0;
        EXPECT_FALSE(jacobian.Evaluate(&x, nullptr, 1.0, &value, &slope)) << formula << " at " << x;
    }
    auto model = MakeModel({"X", "Y"}, {"Y", "X"});
    JacobianEvaluator jacobian(*model);
    const double state[2] = {1.0, 2.0};
    const uint8_t undefined[2] = {0, 1};
    double values[2];
    // Both numbers are finite, so the flag on Y alone makes the first formula fail. The null
    // matrix asks for values without derivatives.
    EXPECT_FALSE(jacobian.Evaluate(state, undefined, 1.0, values, nullptr));
}

// Random formulas over three variables, the time and a constant: their values agree with
// the float evaluator's to float precision, and their derivatives with central differences.
class RandomFormula {
public:
    // A fixed seed repeats the formulas from run to run; another standard library may draw others,
    // as the standard leaves the distributions' algorithms open.
    explicit RandomFormula(unsigned seed) : Random(seed) {}

    // Returns one complete postfix formula. Each nested call gets a depth one less, and at depth 0
    // the picks 0 to 2 all end in Leaf, so the recursion stops; depth 4 gives at most 16 leaves.
    std::string Make(int depth) {
        std::uniform_int_distribution<int> pick(0, depth <= 0 ? 2 : 9);
        switch (pick(Random)) {
        case 0:
            return Leaf();
        case 1:
        case 2:
            return depth <= 0 ? Leaf() : Make(depth - 1);
        case 3:
            return Make(depth - 1) + " " + Make(depth - 1) + " +";
        case 4:
            return Make(depth - 1) + " " + Make(depth - 1) + " -";
        case 5:
            return Make(depth - 1) + " " + Make(depth - 1) + " *";
        case 6:
            return Make(depth - 1) + " " + Make(depth - 1) + " /";
        case 7: {
            // Whole exponents, so the rounding of exponents changes nothing. A word such as -3
            // reads as a number, because ItemOf takes only one-character words for binary
            // operators.
            std::uniform_int_distribution<int> exponent(-3, 4);
            return Make(depth - 1) + " " + std::to_string(exponent(Random)) + " ^";
        }
        default: {
            static const char* const functions[] = {"Abs", "Sign",   "Sin",    "Cos",
                                                    "Tan", "Arcsin", "Arccos", "Arctan",
                                                    "Ln",  "Exp",    "Sqrt",   "neg"};
            std::uniform_int_distribution<int> function(0, 11);
            return Make(depth - 1) + " " + functions[function(Random)];
        }
        }
    }

    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(Random);
    }

private:
    std::string Leaf() {
        static const char* const leaves[] = {"X", "Y", "Z", "A", "t", "0.75", "2", "-1.5"};
        return leaves[std::uniform_int_distribution<int>(0, 7)(Random)];
    }
    std::mt19937 Random;
};

TEST(JacobianEvaluator, AgreesWithCentralDifferencesOnRandomFormulas) {
    RandomFormula random(20261224);
    int compared = 0;
    int onlyDouble = 0;
    int apart = 0;
    for (int f = 0; f < 3000; ++f) {
        const std::string formula = random.Make(4);
        auto model = MakeModel({"X", "Y", "Z"}, {formula, "Y", "Z"}, {"A"});
        model->PrepareRunState();
        model->ConstValues[1] = 0.625f;
        JacobianEvaluator jacobian(*model);
        // The state is a float state, as the engine's always is.
        const float point[4] = {0.0f, static_cast<float>(random.Uniform(-2, 2)),
                                static_cast<float>(random.Uniform(-2, 2)),
                                static_cast<float>(random.Uniform(0.1, 3))};
        // The float point has an extra slot 0, as the float evaluator numbers variables from 1;
        // the double state has none.
        double state[3] = {point[1], point[2], point[3]};
        double value = 0.0;
        double gradient[3];
        const bool defined = jacobian.EvaluateFormula(1, state, nullptr, 7.0, value, gradient);

        // Where the float evaluator fails, so does this one.
        CodeList stack;
        FormulaInputs inputs;
        const uint8_t none[4] = {0, 0, 0, 0};
        inputs.Values = point;
        inputs.WasUndefined = none;
        inputs.VarCount = 3;
        inputs.ConstValues = model->ConstValues.data();
        inputs.ConstCount = 1;
        inputs.Time = 7.0f;
        const std::optional<float> single = EvaluateFormula(model->Formulas[1], inputs, stack);
        // Rounding can move a value across a domain's edge, rarely.
        if (!single && defined)
            ++onlyDouble;
        if (!defined)
            continue;
        // Values agree to float precision unless the formula magnifies rounding (the sine
        // of a large number).
        if (single && std::fabs(*single - value) > 1e-3 * (1.0 + std::fabs(value)))
            ++apart;

        for (int j = 0; j < 3; ++j) {
            // Central differences at two widths must agree with each other first: then the
            // formula is smooth here (no jump of Sign, no kink of Abs, no rounded exponent).
            auto difference = [&](double h, double& slope) {
                double plus = 0.0;
                double minus = 0.0;
                double moved[3] = {state[0], state[1], state[2]};
                moved[j] = state[j] + h;
                // A side step that leaves the domain gives no difference, and the variable is
                // passed over.
                if (!jacobian.EvaluateFormula(1, moved, nullptr, 7.0, plus, nullptr))
                    return false;
                moved[j] = state[j] - h;
                if (!jacobian.EvaluateFormula(1, moved, nullptr, 7.0, minus, nullptr))
                    return false;
                // The error of this quotient falls with h squared, so at a quarter of the width a
                // smooth formula has about a sixteenth of it.
                slope = (plus - minus) / (2.0 * h);
                return true;
            };
            double wide = 0.0;
            double narrow = 0.0;
            // The step grows with the variable but stays at 1e-5 or more: 1e-5 at 0.3, 2e-5 at -2.
            const double h = 1e-5 * std::max(1.0, std::fabs(state[j]));
            if (!difference(h, wide) || !difference(h / 4, narrow))
                continue;
            if (std::fabs(wide - narrow) > 1e-4 * (1.0 + std::fabs(narrow)) ||
                std::fabs(gradient[j]) > 1e6)
                continue;
            EXPECT_NEAR(gradient[j], narrow, 1e-4 * (1.0 + std::fabs(narrow)))
                << formula << " by variable " << j + 1;
            ++compared;
        }
    }
    // Guards against a test that skips nearly everything: 3000 formulas by three variables allow
    // 9000 comparisons at most. The other bounds let fewer than one formula in a hundred differ.
    EXPECT_GT(compared, 3000);
    EXPECT_LT(onlyDouble, 30);
    EXPECT_LT(apart, 30);
}

// Derivatives along directions are the Jacobian times those directions, where the Jacobian
// is given, and fail where it fails.
TEST(JacobianEvaluator, DirectionalDerivativesAreJacobianProducts) {
    RandomFormula random(20270104);
    int compared = 0;
    for (int f = 0; f < 1000; ++f) {
        auto model = MakeModel({"X", "Y", "Z"}, {random.Make(4), random.Make(3), "Y Z *"}, {"A"});
        model->PrepareRunState();
        model->ConstValues[1] = 0.625f;
        JacobianEvaluator jacobian(*model);
        const double state[3] = {random.Uniform(-2, 2), random.Uniform(-2, 2),
                                 random.Uniform(0.1, 3)};
        // Two directions of three components, one after the other: component j of direction c is
        // at c * 3 + j. The products are laid out alike, by formula.
        double directions[6];
        for (double& d : directions)
            d = random.Uniform(-1, 1);
        double values[3];
        double matrix[9];
        const bool defined = jacobian.Evaluate(state, nullptr, 7.0, values, matrix);
        double along[3];
        double products[6];
        ASSERT_EQ(jacobian.EvaluateAlong(state, nullptr, 7.0, directions, 2, along, products),
                  defined);
        if (!defined)
            continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(along[i], values[i]);
            for (int c = 0; c < 2; ++c) {
                double product = 0.0;
                // Sums the magnitudes so the tolerance allows for cancellation: terms 1000 and
                // -999.9 leave 0.1, yet may be off by about 2e-9.
                double size = 0.0;
                for (int j = 0; j < 3; ++j) {
                    product += matrix[i * 3 + j] * directions[c * 3 + j];
                    size += std::fabs(matrix[i * 3 + j] * directions[c * 3 + j]);
                }
                EXPECT_NEAR(products[c * 3 + i], product, 1e-12 * (1.0 + size));
            }
        }
        ++compared;
    }
    EXPECT_GT(compared, 300);

    // One direction to the number of variables; a stop ends it before the first formula.
    auto henon = MakeModel({"X", "Y"}, {"1 A X 2 ^ * - Y +", "B X *"}, {"A", "B"});
    henon->PrepareRunState();
    henon->ConstValues[1] = 1.4f;
    henon->ConstValues[2] = 0.3f;
    JacobianEvaluator jacobian(*henon);
    const double state[2] = {0.5, 0.25};
    const double directions[4] = {1.0, 0.0, 0.0, 1.0};
    double values[2];
    double products[4];
    ASSERT_TRUE(jacobian.EvaluateAlong(state, nullptr, 0.0, directions, 2, values, products));
    // The slope of 1 - A X^2 + Y by X is -2 A X, about -1.4 here. The constant is widened from
    // 1.4f, because 1.4 as a double would differ in its low bits.
    EXPECT_EQ(products[0], -2.0 * static_cast<double>(1.4f) * 0.5);
    EXPECT_EQ(products[1], static_cast<double>(0.3f));
    EXPECT_EQ(products[2], 1.0);
    EXPECT_EQ(products[3], 0.0);
    EXPECT_FALSE(jacobian.EvaluateAlong(state, nullptr, 0.0, directions, 0, values, products));
    EXPECT_FALSE(jacobian.EvaluateAlong(state, nullptr, 0.0, directions, 3, values, products));
    // The stop is set before the call, which would otherwise succeed as the one with two
    // directions did.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(
        jacobian.EvaluateAlong(state, nullptr, 0.0, directions, 1, values, products, &stop));
}

} // namespace
} // namespace zorv
