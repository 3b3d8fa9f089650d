#pragma once
// The forward-mode derivatives of JacobianEvaluator as a compiled program: every formula
// walked once against a stack of operand descriptions, as ProgramCompiler walks it for the
// compiled engine, into three-address instructions over entries of doubles (a value and its
// derivatives along the call's directions). Operand items make no instruction: a numeral, a
// constant or the step is a value whose derivatives are zero, a variable is its seeded entry,
// and each becomes a direct operand of the operation that consumes it.
//
// The program performs the interpreter's operations on the same numbers in the same order: an
// operand's zero derivatives enter the sums and products as the zeros the interpreter pushes
// (the compiler folds none of them away under the project's floating-point options), the
// failure tests are those of the interpreter, and what the shape of a formula decides (an
// unknown item, an operator of another arity, a stack too short, an index outside the model)
// is decided once, a formula that cannot succeed compiling to a single Fail. So every value and
// every derivative it gives is the interpreter's, bit for bit.
//
// It covers the common case only: the model's constants read as they are (or from a table of
// doubles), no constant seeded, no variable flagged undefined, and at most MaxDirections
// directions (or variables, for the whole Jacobian); JacobianEvaluator leaves the rest to the
// interpreter.

#include "model/FormulaSystem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv {

class TangentProgram {
public:
    static constexpr int MaxDirections = 8;

    explicit TangentProgram(const FormulaSystem& model);

    // Whether the model still has the shape the program was made for.
    bool Fits(const FormulaSystem& model) const;

    // Seeds the variables' entries for count directions (count columns of n values), or,
    // with directions null, for the n axes; then fills in the step and the constants, read as
    // JacobianEvaluator reads them (constants, when not null, replaces the model's). count is
    // 1..MaxDirections. Allocates nothing.
    void Begin(const FormulaSystem& model, const double* state, const double* directions, int count,
               double time, const double* constants);

    // Every formula in turn, stop looked at before each: values[i] the value of variable
    // i + 1's formula and, when derivatives is not null, its derivative c (as Begin seeded
    // them) at derivatives[i * rowStride + c * columnStride]. False at the first formula that
    // fails where the interpreter fails, or once stop is set.
    bool RunAll(double* values, double* derivatives, std::size_t rowStride,
                std::size_t columnStride, const std::atomic<bool>* stop);

    // Only the table of values of Begin (the step and the constants), for native code that
    // reads the state and the directions where they are.
    void SetValues(const FormulaSystem& model, double time, const double* constants);
    // A constant's entry of that table (FirstConstantEntry()..ConstSlotCount()) as SetValues
    // reads it, and the step's (entry 0) for the step time: for code that keeps tables of its
    // own.
    std::size_t FirstConstantEntry() const { return ConstBase + 1; }
    double ConstantValue(const FormulaSystem& model, std::size_t entry,
                         const double* constants) const;
    double TimeValue(double time) const {
        return Wide ? time : static_cast<double>(static_cast<float>(time));
    }

    // An operand is an entry of the frame (a stack position or a variable) or a value of the
    // table of values (the step, a numeral, a constant), whose derivatives are zero.
    static constexpr uint16_t ValueA = 1;
    static constexpr uint16_t ValueB = 2;
    struct Instruction {
        uint16_t Op = 0;    // a tangent::Opcode
        uint16_t Kinds = 0; // ValueA | ValueB
        uint32_t Target = 0;
        uint32_t A = 0;
        uint32_t B = 0;
    };

    // The compiled code as native code reads it: formula i's instructions are
    // Code()[First .. First + Count); operands below VarCount() are the variables' entries,
    // the others stack positions VarCount() + p; a value operand indexes ValueTable(), whose
    // entries up to ConstSlotCount() are the step and the constants, read at every call, the
    // rest the numerals, fixed.
    struct Formula {
        bool Fails = true;
        std::size_t First = 0;
        std::size_t Count = 0;
        uint16_t ResultIsValue = 0; // the result is a value of the table, not an entry
        uint32_t Result = 0;
    };
    int VarCount() const { return N; }
    bool IsWide() const { return Wide; }
    std::size_t StackDepth() const { return Depth; }
    std::size_t ConstSlotCount() const { return ConstSlots; }
    const std::vector<Formula>& FormulaCode() const { return Formulas; }
    const std::vector<Instruction>& Code() const { return Instructions; }
    const double* ValueTable() const { return Values.data(); }
    std::size_t ValueCount() const { return Values.size(); }

private:
    template <typename Width> bool Execute(const Formula& formula, Width width);
    template <typename Width>
    bool ExecuteAll(Width width, double* values, double* derivatives, std::size_t rowStride,
                    std::size_t columnStride, const std::atomic<bool>* stop);

    int N = 0;
    std::size_t FormulaCount = 0;
    std::size_t ConstSlots = 0; // the model's ConstValues.size() the program was made for
    bool Wide = false;
    std::size_t Depth = 0; // stack positions
    std::size_t W = 1;     // the width of an entry in this call
    int Seeding = 0;       // 0 none yet, -1 the axes, else the count of directions last seeded
    std::vector<Formula> Formulas; // [0..n-1]
    std::vector<Instruction> Instructions;
    // The values: [0] the step, then the numerals, then the constants [0..ConstSlots).
    std::vector<double> Values;
    std::size_t ConstBase = 0;
    // The frame: Depth stack entries, then the n variables' entries, each MaxDirections + 1 wide.
    std::vector<double> Frame;
};

} // namespace zorv
