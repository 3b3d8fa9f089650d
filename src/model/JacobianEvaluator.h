#pragma once
// The map of a model and its first derivatives at one state, in double precision: the
// formulas' own code items evaluated a second way, every stack entry carrying its value and
// its derivatives with respect to each state variable (forward mode).
//
// The value rules are those of the float evaluator, applied to doubles: a formula fails on a
// division by an exact zero, a function argument outside its domain, an operand that is NaN,
// a result that is not finite as a float, a '^' whose exponent rounds outside -32767..32767
// or a negative power of a product that is 0, a reference to a variable flagged undefined,
// and on malformed items. On top of that it fails where a derivative is not finite (Sqrt at
// 0, Arcsin and Arccos at -1 and 1), so a Jacobian that is given is a Jacobian of numbers.
//
// Derivatives are exact for + - * / and for the functions: Abs' = Sign (0 at 0), Sign' = 0,
// Tan as sin x / cos x, Arcsin' = 1 / sqrt(1 - x^2) and Arccos' = -1 / sqrt(1 - x^2) (the
// formulas the values are computed by, arctangents of quotients, have these derivatives
// wherever they are differentiable). '^' is the integer power it is: the exponent is rounded,
// so d(L^k) = k L^(k-1) dL and the exponent's own derivative is 0.
//
// Most calls run the formulas compiled (TangentProgram.h), with the same results bit for bit;
// a seeded constant, a variable flagged undefined, or more than TangentProgram::MaxDirections
// directions (variables, for the Jacobian) take the interpreter. Where native code was asked
// for (UseNativeCode), the compiled calls of its number of directions run it (NativeTangent.h),
// again with the same bits.
//
// Arrays here are numbered from 0: state[j] is variable j + 1, and the Jacobian is row-major,
// jacobian[i * n + j] the derivative of variable i + 1's formula by variable j + 1.

#include "model/FormulaSystem.h"
#include "model/NativeTangent.h"
#include "model/TangentProgram.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zorv {

class JacobianEvaluator {
public:
    // Work space for the model's formulas; the model's constants are read at every call, so
    // it follows constants set after it was made. The model must outlive the evaluator.
    explicit JacobianEvaluator(const FormulaSystem& model);

    int VarCount() const { return Count; }

    // The values of all formulas at state (n doubles) with the step number time, and, when
    // jacobian is not null, the n x n derivatives. undefined (n flags, or null for none) marks
    // variables whose use makes a formula fail. False when some formula fails; then values and
    // jacobian hold nothing of use. stop, when given, is looked at before every formula: once
    // it is set the evaluation ends there, false, so that a stop waits for one row, not the
    // whole Jacobian of a large model. Allocates nothing.
    bool Evaluate(const double* state, const uint8_t* undefined, double time, double* values,
                  double* jacobian, const std::atomic<bool>* stop = nullptr);

    // One formula only: its value and, when gradient is not null, its n derivatives.
    bool EvaluateFormula(int variable, const double* state, const uint8_t* undefined, double time,
                         double& value, double* gradient);

    // From now on the constant numbered index (1..ConstCount) is read as value, in double,
    // instead of the model's single, and is one more direction of the derivatives: every
    // gradient has n + 1 entries, the last the derivative by that constant, and a Jacobian is
    // n x (n + 1). This is how a parameter is varied in double and differentiated exactly.
    // Index 0 ends it. False for an index that is no constant.
    bool SeedConstant(int16_t index, double value);
    int16_t SeededConstant() const { return Seeded; }

    // From now on the constants are read from values[1..ConstCount], in double, instead of
    // the model's singles (the seeded one still as seeded); null ends it. The array must
    // outlive its use.
    void ReadConstantsFrom(const double* values) { Constants = values; }

    // The values of all formulas at state and the map's derivatives along count tangent
    // directions (1..n), without the n x n Jacobian: each stack entry carries a value and its
    // count directional derivatives, so one call costs count times the formulas' length, not n
    // times. directions holds count columns of n values (column c at directions + c * n), and
    // products receives J times each, in the same layout. Fails, and looks at stop, as
    // Evaluate does. Allocates nothing.
    bool EvaluateAlong(const double* state, const uint8_t* undefined, double time,
                       const double* directions, int count, double* values, double* products,
                       const std::atomic<bool>* stop = nullptr);

    // Off: every call takes the interpreter (for comparing the two ways). On by default.
    void UseCompiled(bool on) { CompiledOn = on; }

    // Native code for the compiled calls along `directions` directions (and for the Jacobian
    // when that is the number of variables), over lanes of laneWidth (NativeTangent.h); 0
    // directions drop it. False where none can be made (the compiled program then computes,
    // with the same results). Off by default: making the code takes longer than most users'
    // few calls.
    bool UseNativeCode(int directions, int laneWidth = 0);
    const NativeTangent* NativeCode() const { return Native.get(); }

private:
    bool FormulaAlong(int variable, const double* state, const uint8_t* undefined, double time,
                      const double* directions, int count, double& value);

    const FormulaSystem& Model;
    int Count;
    std::size_t Width; // a value, Count derivatives and the seeded constant's, if any
    std::vector<double> Stack;
    int16_t Seeded = 0;
    double SeededValue = 0.0;
    const double* Constants = nullptr;

    std::vector<double> Along; // one formula's directional derivatives

    // The same derivatives compiled, for the calls it covers (TangentProgram.h).
    bool Compiles(const uint8_t* undefined, int directions) const;
    TangentProgram Compiled;
    bool CompiledOn = true;
    std::unique_ptr<NativeTangent> Native;
    std::vector<double> NativeJacobian; // the Jacobian as columns, before it is turned to rows
};

} // namespace zorv
