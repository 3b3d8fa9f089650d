#pragma once
// Native code for the instructions of a TangentProgram: one formula after another, or blocks of
// formulas of one shape a lane each (2 doubles to an SSE2 register, 4 to an AVX2 one).

#include "model/TangentProgram.h"

#include <asmjit/x86.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv::native {

// What the code reads and writes in a call.
struct TangentFrame {
    const double* State = nullptr;           // n values
    const double* Directions = nullptr;      // k columns of n values
    double* Values = nullptr;                // n values
    double* Products = nullptr;              // k columns of n values
    const std::atomic<bool>* Stop = nullptr; // never null
};

inline constexpr int32_t TangentFrameState = offsetof(TangentFrame, State);
inline constexpr int32_t TangentFrameDirections = offsetof(TangentFrame, Directions);
inline constexpr int32_t TangentFrameValues = offsetof(TangentFrame, Values);
inline constexpr int32_t TangentFrameProducts = offsetof(TangentFrame, Products);
inline constexpr int32_t TangentFrameStop = offsetof(TangentFrame, Stop);

// False when a formula failed or a stop was seen.
using TangentFormulasCode = bool (*)(TangentFrame* frame);
// Blocks begin..end - 1 of one class.
using TangentLanesCode = bool (*)(TangentFrame* frame, uint32_t begin, uint32_t end);

// What the code for points reads and writes (EmitTangentPoints): the first fields are a
// TangentFrame's, each array laid out entry by entry with the points side by side (entry e of
// point p at e * points + p), the table of values included.
struct TangentPointFrame {
    const double* State = nullptr;           // n entries
    const double* Directions = nullptr;      // k columns of n entries
    double* Values = nullptr;                // not written
    double* Products = nullptr;              // k columns of n entries
    const std::atomic<bool>* Stop = nullptr; // not looked at
    const double* Table = nullptr; // the program's table of values, an entry per point but 0
    double* Work = nullptr;        // TangentWorkSize(program, k, lanes), 32-byte aligned
    double Time = 0.0;             // entry 0 of the table, the same in every point
    // The bounds of a squared length: the code gives the points whose first product's squared
    // length, summed in four parts as LyapunovEstimator sums it roughly, lies outside them.
    double Least = 0.0;
    double Most = 0.0;
    // Not 0: every point's products divided by their length (summed in order) as
    // LyapunovEstimator divides a single vector, an axis where that is 0 or not finite.
    uint32_t Divide = 0;
    uint32_t Failed = 0; // the points a check failed in, a NaN operand tested included
    uint32_t Far = 0;    // the points whose squared length lies outside the bounds
};

inline constexpr int32_t TangentPointFrameTable = offsetof(TangentPointFrame, Table);
inline constexpr int32_t TangentPointFrameWork = offsetof(TangentPointFrame, Work);
inline constexpr int32_t TangentPointFrameTime = offsetof(TangentPointFrame, Time);
inline constexpr int32_t TangentPointFrameLeast = offsetof(TangentPointFrame, Least);
inline constexpr int32_t TangentPointFrameMost = offsetof(TangentPointFrame, Most);
inline constexpr int32_t TangentPointFrameDivide = offsetof(TangentPointFrame, Divide);
inline constexpr int32_t TangentPointFrameFailed = offsetof(TangentPointFrame, Failed);
inline constexpr int32_t TangentPointFrameFar = offsetof(TangentPointFrame, Far);
static_assert(offsetof(TangentPointFrame, Values) == TangentFrameValues &&
              offsetof(TangentPointFrame, Products) == TangentFrameProducts);

// Gives the points a check failed in (as TangentPointFrame::Failed).
using TangentPointsCode = uint32_t (*)(TangentPointFrame* frame);

struct TangentLayout {
    int Directions = 1; // k
    int Lanes = 1;      // 1, 2 or 4
    // The program's table of values, and work space of at least TangentWorkSize doubles,
    // 32-byte aligned; both read at every call, so they must live as long as the code.
    const double* Table = nullptr;
    double* Work = nullptr;
};

// The leaves that the program's instructions test for NaN, which the code takes as they are:
// the variables (0..n-1) and the entries of the table up to ConstSlotCount(). AlwaysFails
// where a formula fails whatever its operands (a numeral that is NaN included).
struct TestedLeaves {
    bool AlwaysFails = false;
    std::vector<bool> Variables;
    std::vector<bool> Values;
};
TestedLeaves LeavesTestedForNaN(const TangentProgram& program);

// Whether EmitTangentPoints takes the program: no formula fails always, and no power has a
// numeral exponent without a rounded value. Functions and powers other than of a few products
// call the program's own operations lane by lane, their failures marking the lanes.
bool TakesPoints(const TangentProgram& program);

// Doubles of work space the code of a program needs at `lanes` lanes.
std::size_t TangentWorkSize(const TangentProgram& program, int directions, int lanes);

// The formula's checks that the code leaves to the end of the formula: whether the derivatives
// of instruction `index` (of the formula's own) need a check where they are made, because no
// later instruction carries a derivative that is not finite on to the result.
std::vector<bool> DerivativesCheckedAtOnce(const TangentProgram& program, std::size_t formula);

// The formulas (indices of the program's formulas, none failing) one after another, in lanes
// of one (layout.Lanes is ignored): a TangentFormulasCode.
asmjit::Label EmitTangentFormulas(asmjit::x86::Assembler& a, const TangentProgram& program,
                                  const std::vector<int>& formulas, const TangentLayout& layout);

// The blocks of a class of formulas of the shape of formula `shape`: blockTable[b] is the first
// formula of block b, each block layout.Lanes formulas for consecutive variables, every one the
// instructions of `shape` with its variables at the same distances. A TangentLanesCode.
asmjit::Label EmitTangentLanes(asmjit::x86::Assembler& a, const TangentProgram& program, int shape,
                               const uint32_t* blockTable, const TangentLayout& layout);

// Every formula for layout.Lanes * blocks points side by side, a point to a lane, block after
// block of layout.Lanes (layout.Table and layout.Work are taken from the frame instead), one
// direction: a TangentPointsCode. The variables testedVariables (0..n-1) are tested for NaN, as
// NativeTangentProgram tests them before its code. The program must be one TakesPoints takes.
asmjit::Label EmitTangentPoints(asmjit::x86::Assembler& a, const TangentProgram& program,
                                const TangentLayout& layout, int blocks,
                                const std::vector<uint32_t>& testedVariables);

} // namespace zorv::native
