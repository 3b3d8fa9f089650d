#pragma once
// The derivatives of several points' runs at once, along one tangent vector each: the points of
// a PointLaneCode group (model/PointLaneCode.h), a point to a lane, in double as the model's
// TangentProgram makes them for the point alone (TangentOperations.h): the same operations on
// the same numbers in the same order, so that every value and derivative of a lane has the bits
// of its point's own. A check that fails marks its lane, as it makes the point's own call fail.
//
// The arrays are laid out entry by entry with the points side by side: entry e of point p at
// e * Points() + p, the state's variables 0..n-1, the directions and products n each.

#include "model/FormulaSystem.h"
#include "model/TangentProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zorv {

// A worker's tables for the code: made once (a call allocates nothing).
struct PointTangentSpace {
    std::vector<double> Table; // the program's table of values, an entry per point
    std::vector<double> WorkStore;
    double* Work = nullptr; // within WorkStore, aligned for the widest loads
    // The bounds of the products' squared length (see Run).
    double LengthLeast = 0.0;
    double LengthMost = 0.0;
};

class PointTangentCode {
public:
    virtual ~PointTangentCode() = default;
    int Points() const { return Width; }
    int VarCount() const { return N; }

    PointTangentSpace MakeSpace() const;
    // Point point's constants, as the program reads them from the model (the point's own, reset
    // to its initial state). False where the point's own derivatives fail whatever its state
    // (a constant they test is NaN), or the program cannot take its run (a variable flagged).
    bool Load(PointTangentSpace& space, int point, const FormulaSystem& model) const;
    // The products of every point's state with its direction (one column of n) for the step
    // number time: gives the points whose call fails (their products of no use), a NaN operand
    // that the program tests included. far gets the points whose products' squared length,
    // summed in four parts ((p0 + p1) + (p2 + p3), part k of the entries k, k + 4, ... before
    // the last n % 4, which go to part 0), lies outside LengthLeast..LengthMost or is NaN.
    // divide: then every point's products divided by their length as LyapunovEstimator divides
    // a single vector (by the square root of the squares summed in order where that is above 0
    // and finite, else the first axis).
    virtual uint32_t Run(PointTangentSpace& space, const double* state, const double* directions,
                         double* products, double time, bool divide, uint32_t& far) const = 0;

protected:
    explicit PointTangentCode(const FormulaSystem& model) : Program(model) {}

    TangentProgram Program;
    int Width = 1;
    int N = 0;
    std::size_t WorkSize = 0;
    std::vector<uint32_t> TestedVariables;
    std::vector<uint32_t> TestedValues; // of the table, up to its constants
};

// The code for `points` points (a multiple of the lanes of a register, at most 16) of a model
// whose engine is native code over lanes; none where the model's derivatives are not its
// tangent program's (a formula always fails), or a numeral exponent has no rounded value, or no
// native code can be made here. Functions and powers other than of a few products are the
// program's own operations lane by lane.
std::unique_ptr<PointTangentCode> MakePointTangentCode(const FormulaSystem& model, int points);

} // namespace zorv
