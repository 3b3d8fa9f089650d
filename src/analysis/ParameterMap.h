#pragma once
// The p-th iterate of a model's map as a function of its state and of one constant, in double
// precision: f^p(x; lambda) with its Jacobian by the state and its derivative by the constant,
// both exact (forward mode through the formulas, the chain rule over the iterations).
//
// The other constants are held in single by the model; here each is the double of the
// shortest decimal that its single prints as (0.3 for the single nearest 0.3), which is the
// value as typed in a values file whenever it was typed with at most 7 significant digits.
// A continuation in double of b = 0.3 is then one of 0.3, not of 0.300000011920928955.
//
// Iteration j of f^p (j = 1..p) is evaluated with the step number StartStep + j, as the
// fixed point search evaluates it.

#include "model/FormulaSystem.h"
#include "model/JacobianEvaluator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv {

class ParameterMap {
public:
    // constant: 1..ConstCount. The model must outlive the map, which only reads it.
    ParameterMap(const FormulaSystem& model, int16_t constant);

    std::size_t VarCount() const { return N; }

    // From now on the constant numbered index (not the varied one) is value, in double.
    void SetConstant(int16_t index, double value) {
        if (index > 0 && static_cast<std::size_t>(index) < Constants.size())
            Constants[static_cast<std::size_t>(index)] = value;
    }

    // The double a constant's single is read as.
    static double AsTyped(float value);

    // f^p at (x, lambda) into image (n values) and, when jacobian is not null, the n x (n + 1)
    // derivatives, row-major: jacobian[i * (n + 1) + j] is d image_i / d x_j for j < n and
    // d image_i / d lambda for j = n. False where the map is undefined along the way.
    // Allocates nothing.
    bool Iterate(int p, const double* x, double lambda, double* image, double* jacobian);

private:
    const FormulaSystem& Model;
    JacobianEvaluator Evaluator;
    int16_t Constant;
    std::size_t N;
    std::vector<double> Constants; // [0..ConstCount]
    std::vector<double> Point, Image, Step, Total, Product;
};

} // namespace zorv
