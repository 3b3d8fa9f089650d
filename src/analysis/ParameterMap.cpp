/*
 * Computes the p-th iterate of a model's map in double, carrying the derivatives by the state and
 * by one chosen constant along with it. The constructor turns the model's constants into doubles
 * and points the evaluator at them; Iterate seeds the varied constant, then repeats evaluate,
 * multiply and advance. The work vectors are members that each call overwrites, so one object must
 * not run Iterate on two threads at once.
 */
#include "analysis/ParameterMap.h"

#include "model/RealText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorv {

ParameterMap::ParameterMap(const FormulaSystem& model, int16_t constant)
    : Model(model), Evaluator(model), Constant(constant),
      N(static_cast<std::size_t>(std::max<int>(model.VarCount, 0))) {
    const std::size_t m = N + 1;
    Constants.assign(model.ConstValues.size(), 0.0);
    // Constants are numbered from 1, so entry 0 stays 0.
    for (std::size_t i = 1; i < Constants.size(); ++i)
        Constants[i] = AsTyped(model.ConstValues[i]);
    Evaluator.ReadConstantsFrom(Constants.data());
    Point.assign(N, 0.0);
    Image.assign(N, 0.0);
    Step.assign(N * m, 0.0);
    Total.assign(N * m, 0.0);
    Product.assign(N * m, 0.0);
}

double ParameterMap::AsTyped(float value) {
    if (!std::isfinite(value))
        return value;
    char text[MaxRealTextLength];
    const char* end = WriteReal(text, value);
    double typed = value;
    const auto result = std::from_chars(text, end, typed);
    // The parsed double is kept only if it rounds back to the same single; otherwise the plain
    // widening of the single is returned.
    return result.ec == std::errc() && static_cast<float>(typed) == value ? typed : value;
}

bool ParameterMap::Iterate(int p, const double* x, double lambda, double* image, double* jacobian) {
    const std::size_t m = N + 1;
    if (!Evaluator.SeedConstant(Constant, lambda))
        return false;
    std::copy(x, x + N, Point.begin());
    // [d x / d x | d x / d lambda] of the identity: [I | 0].
    std::fill(Total.begin(), Total.end(), 0.0);
    for (std::size_t i = 0; i < N; ++i)
        Total[i * m + i] = 1.0;
    for (int j = 1; j <= p; ++j) {
        const double time = static_cast<double>(FormulaSystem::StepsAfter(Model.StartStep, j));
        if (!Evaluator.Evaluate(Point.data(), nullptr, time, Image.data(), Step.data()))
            return false;
        if (jacobian != nullptr) {
            // [A | b] [T_x | T_lambda] + [0 | b]: the state part by the chain rule, the
            // parameter acting directly and through the state.
            for (std::size_t r = 0; r < N; ++r) {
                for (std::size_t c = 0; c < m; ++c) {
                    // The last column starts from the direct effect of the parameter. With N = 1,
                    // Step [2 | 3] and Total [5 | 7], Product becomes [10 | 17], since 2 * 5 = 10
                    // and 3 + 2 * 7 = 17.
                    double sum = c == N ? Step[r * m + N] : 0.0;
                    for (std::size_t k = 0; k < N; ++k)
                        sum += Step[r * m + k] * Total[k * m + c];
                    Product[r * m + c] = sum;
                }
            }
            // Each entry of Product reads a whole column of the old Total, so the product can't be
            // formed in place; swapping the vectors avoids a copy.
            std::swap(Total, Product);
        }
        std::copy(Image.begin(), Image.end(), Point.begin());
    }
    // The outputs are written only after all p steps succeeded, so a false return leaves them
    // untouched. With p = 0 they are x and [I | 0].
    std::copy(Point.begin(), Point.end(), image);
    if (jacobian != nullptr)
        std::copy(Total.begin(), Total.end(), jacobian);
    return true;
}

} // namespace zorv
