#pragma once
// The derivatives of a TangentProgram in native code: the same instructions, each made as the
// program makes it (TangentOperations.h), the same double operations in the same order, so
// that every value and every derivative has the program's bits. The code is made for one
// number of directions k (1..TangentProgram::MaxDirections); k equal to the model's variables
// also gives the whole Jacobian (the directions then the axes).
//
// Formulas of one shape for consecutive variables (a lattice) are computed a lane each, 2
// (SSE2) or 4 (AVX2) doubles to a register; the others one by one.
//
// A check of the program that fails makes the call fail, as the program's first failing check
// does; the checks are gathered and tested at the end, which tells the same, since a failing
// formula fails the whole call and nothing else of it is used. A stop is looked at before every
// formula, or block of lanes.

#include "model/TangentProgram.h"

#include <atomic>
#include <memory>

namespace zorv {

class NativeTangent {
public:
    virtual ~NativeTangent() = default;

    int Directions() const { return Count; }
    // 1: no lanes.
    int LaneWidth() const { return Lanes; }
    // The formulas computed over lanes.
    int LaneFormulaCount() const { return LaneFormulas; }

    // What TangentProgram::Begin with these arguments then RunAll(values, products, 1, n, stop)
    // gives, after the program's table of values was set (TangentProgram::SetValues): values[i]
    // and products[c * n + i]. directions null: the axes (k must be n). Allocates nothing.
    virtual bool Run(const double* state, const double* directions, double* values,
                     double* products, const std::atomic<bool>* stop) = 0;

protected:
    int Count = 1;
    int Lanes = 1;
    int LaneFormulas = 0;
};

// laneWidth: 0 the widest this processor has, 1 none, 2 SSE2, 4 AVX2 (none where the
// processor lacks it). None where native code cannot be made here or for this program; the
// program then computes, with the same results.
std::unique_ptr<NativeTangent> MakeNativeTangent(const TangentProgram& program, int directions,
                                                 int laneWidth = 0);

// The lane widths a NativeTangent can have here, widest first (empty without native code).
int WidestTangentLanes();

} // namespace zorv
