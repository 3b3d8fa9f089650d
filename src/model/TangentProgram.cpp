/*
 * Compiles the formulas of a model into one flat list of instructions and runs it to get each
 * formula's value together with its derivatives. The constructor plays through the evaluation
 * stack once, so that each operand gets a fixed place: an entry of Frame for variables and
 * intermediate results, or a slot of Values for the step, constants and numerals. Begin loads a
 * state, its directions and the constants, and sets the entry width W; RunAll then executes the
 * instructions with that width. Begin must therefore come before RunAll, and both work in the same
 * Frame and Values, so one object serves one evaluation at a time.
 */
#include "model/TangentProgram.h"

#include "model/CodeList.h"
#include "model/Functions.h"
#include "model/StopAsked.h"
#include "model/TangentOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace zorv {

using namespace tangent;

namespace {

// An operand while a formula is compiled.
struct Operand {
    // Tells which array Index points into: Values when true, where derivatives are zero, or Frame
    // when false.
    bool IsValue = false;
    uint32_t Index = 0; // an entry of the frame or a value of the table
};

} // namespace

// ConstSlots is the size of the model's array, which includes its unused entry 0, and not the
// number of constants.
TangentProgram::TangentProgram(const FormulaSystem& model)
    : N(std::max<int>(model.VarCount, 0)), FormulaCount(model.Formulas.size()),
      ConstSlots(model.ConstValues.size()), Wide(model.IsDouble()) {
    const auto n = static_cast<uint32_t>(N);
    ConstBase = 1;
    // Slot 0 is the step, the constants follow, and numerals are appended after them. With
    // ConstSlots 3, constants 1 and 2 lie in slots 2 and 3, and the first numeral gets slot 4.
    Values.assign(1 + ConstSlots, 0.0);
    Formulas.assign(static_cast<std::size_t>(N), Formula{});
    std::vector<Operand> stack;
    for (int i = 1; i <= N; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        if (slot >= model.Formulas.size())
            continue;
        const std::vector<double>* numerals =
            Wide && slot < model.Numerals.size() ? &model.Numerals[slot] : nullptr;
        // The model numbers its formulas from 1, the program from 0.
        Formula& formula = Formulas[slot - 1];
        formula.First = Instructions.size();
        stack.clear();
        std::size_t numeral = 0;
        bool fails = false;
        // The entry of stack position p lies after the variables' entries.
        const auto push = [&](Instruction in, int arity) {
            // The result takes the stack position of the first operand. With 3 variables, adding
            // variables 1 and 2 reads entries 0 and 1 and writes entry 3; multiplying that by a
            // constant reads entry 3 and writes it again. The target can thus be the entry of A
            // but never that of B, which is a variable or lies one position higher, as Apply
            // requires.
            const std::size_t position = stack.size() - static_cast<std::size_t>(arity);
            const Operand a = stack[position];
            in.A = a.Index;
            in.Kinds = a.IsValue ? ValueA : 0;
            if (arity == 2) {
                const Operand b = stack[position + 1];
                in.B = b.Index;
                in.Kinds = static_cast<uint16_t>(in.Kinds | (b.IsValue ? ValueB : 0));
            } else if (in.Op != OpFunction) {
                // A unary operator has no second operand. Marking B as a value with index 0 points
                // it at the step's slot, which always exists, and Apply ignores it.
                in.Kinds = static_cast<uint16_t>(in.Kinds | ValueB);
            }
            in.Target = n + static_cast<uint32_t>(position);
            Instructions.push_back(in);
            stack.resize(position);
            stack.push_back({false, in.Target});
        };
        for (const CodeItem& item : model.Formulas[slot]) {
            if (fails)
                break;
            switch (item.Kind) {
            case 'r': {
                const double value = numerals != nullptr && numeral < numerals->size()
                                         ? (*numerals)[numeral]
                                         : item.Real();
                // Counted even when the numeral came from the item itself, to keep the position in
                // step with the model's list.
                ++numeral;
                stack.push_back({true, static_cast<uint32_t>(Values.size())});
                Values.push_back(value);
                break;
            }
            case 'c': {
                const int16_t index = item.Index();
                // Slot 0 is no constant, so with ConstSlots 3 the indexes 1 and 2 are accepted. A
                // wrong index makes the formula fail here instead of reading outside the table
                // later.
                if (index < 1 || static_cast<std::size_t>(index) >= ConstSlots)
                    fails = true;
                else
                    stack.push_back(
                        {true, static_cast<uint32_t>(ConstBase) + static_cast<uint32_t>(index)});
                break;
            }
            case 'v': {
                const int16_t index = item.Index();
                if (index < 1 || index > N)
                    fails = true;
                else
                    stack.push_back({false, static_cast<uint32_t>(index - 1)});
                break;
            }
            case 't':
                // Only the place is recorded; SetValues fills slot 0 anew for each evaluation.
                stack.push_back({true, 0});
                break;
            case 'o': {
                const int arity = item.Arity;
                const char op = item.Operator();
                if ((arity != 1 && arity != 2) || static_cast<std::size_t>(arity) > stack.size()) {
                    fails = true;
                } else if (arity == 1) {
                    if (op == '-' || op == '+')
                        push({op == '-' ? OpNeg : OpPos, 0, 0, 0, 0}, 1);
                    else
                        fails = true;
                } else {
                    // The characters stand in the order of the opcodes from OpAdd to OpPow, so the
                    // position found is the opcode: '/' is at 3, which is OpDiv. The two orders
                    // must change together.
                    const char* ops = "+-*/^";
                    // strchr also finds the terminating zero, so without the test an operator of
                    // '\0' would be found at 5 and become OpNeg.
                    const char* found = op != '\0' ? std::strchr(ops, op) : nullptr;
                    if (found == nullptr)
                        fails = true;
                    else
                        push({static_cast<uint16_t>(OpAdd + (found - ops)), 0, 0, 0, 0}, 2);
                }
                break;
            }
            case 'f': {
                const int16_t number = item.Index();
                // The number travels in B, which push leaves alone for a single operand. Checking
                // its range here lets Apply index Functions without a test.
                if (item.Arity != 1 || stack.empty() || number < 1 || number > FunctionCount)
                    fails = true;
                else
                    push({OpFunction, 0, 0, 0, static_cast<uint32_t>(number)}, 1);
                break;
            }
            default:
                fails = true;
                break;
            }
            // The deepest stack of all formulas sets how many entries Frame needs beyond the
            // variables. They can share these entries because each formula writes a position
            // before reading it.
            Depth = std::max(Depth, stack.size());
        }
        if (fails || stack.empty()) {
            // Takes back the instructions already written, so that the next formula starts where
            // this one did.
            Instructions.resize(formula.First);
            continue;
        }
        formula.Fails = false;
        formula.Count = Instructions.size() - formula.First;
        // A formula that is just one variable or numeral has no instructions, and its result
        // points directly at the variable's entry or the table's slot.
        formula.ResultIsValue = stack.back().IsValue;
        formula.Result = stack.back().Index;
    }
    // Sized for the widest entry, so that Begin can change W without allocating. The count given
    // to Begin, or N when it seeds the axes, must not exceed MaxDirections.
    Frame.assign((static_cast<std::size_t>(N) + Depth) * (MaxDirections + 1), 0.0);
}

// Compares counts and precision, not the formulas themselves, so changed formulas need a new
// program even when their number is the same. The size of ConstValues matters because the
// numerals' slots come after the constants.
bool TangentProgram::Fits(const FormulaSystem& model) const {
    return model.VarCount == N && model.Formulas.size() == FormulaCount &&
           model.ConstValues.size() == ConstSlots && model.IsDouble() == Wide;
}

// Loads each variable's value and its derivative along every direction. The directions lie one
// after another, N numbers each: with N = 3, directions[5] is the part of variable 3 in the second
// direction. Without directions each variable gets its own axis, so the results are the partial
// derivatives by all variables.
void TangentProgram::Begin(const FormulaSystem& model, const double* state,
                           const double* directions, int count, double time,
                           const double* constants) {
    const auto n = static_cast<std::size_t>(N);
    if (directions != nullptr) {
        const auto k = static_cast<std::size_t>(count);
        W = k + 1;
        for (std::size_t i = 0; i < n; ++i) {
            double* entry = Frame.data() + i * W;
            entry[0] = state[i];
            for (std::size_t c = 0; c < k; ++c)
                entry[c + 1] = directions[c * n + i];
        }
        // Records that the variables' entries no longer hold the axes, so that the next call
        // without directions seeds them again.
        Seeding = count;
    } else {
        W = n + 1;
        // The axes stay seeded from one call to the next: only the values change.
        if (Seeding != -1) {
            // Seeding once is enough, because instructions write only to entries from N on and
            // leave the variables' entries as they are.
            for (std::size_t i = 0; i < n; ++i) {
                double* entry = Frame.data() + i * W;
                std::fill(entry, entry + W, 0.0);
                entry[i + 1] = 1.0;
            }
            Seeding = -1;
        }
        for (std::size_t i = 0; i < n; ++i)
            Frame[i * W] = state[i];
    }
    SetValues(model, time, constants);
}

// Refreshes only the step and the constants; the numerals behind them were fixed when the program
// was made.
void TangentProgram::SetValues(const FormulaSystem& model, double time, const double* constants) {
    Values[0] = TimeValue(time);
    for (std::size_t index = 1; index < ConstSlots; ++index)
        Values[ConstBase + index] = ConstantValue(model, ConstBase + index, constants);
}

// The caller's constants come first, then the model's double ones, then its float ones. The
// caller's array is numbered from 1 like the model's, so with ConstBase 1 entry 3 reads
// constants[2].
double TangentProgram::ConstantValue(const FormulaSystem& model, std::size_t entry,
                                     const double* constants) const {
    const std::size_t index = entry - ConstBase;
    return constants != nullptr ? constants[index]
           : Wide && index < model.DoubleConstValues.size()
               ? model.DoubleConstValues[index]
               : static_cast<double>(model.ConstValues[index]);
}

// Runs the instructions of one formula and gives false at the first that has no storable result.
// What a failed formula leaves in the stack entries does no harm to a later one, which writes them
// before reading.
template <typename Width> bool TangentProgram::Execute(const Formula& formula, Width width) {
    double* frame = Frame.data();
    const std::size_t w = width.Size();
    const double* values = Values.data();
    const Instruction* in = Instructions.data() + formula.First;
    const Instruction* end = in + formula.Count;
    for (; in != end; ++in) {
        double* t = frame + in->Target * w;
        bool applied = false;
        // Operands are built only in the case that uses them, so the number of a function, kept in
        // B, is never taken for an index into the frame or the table.
        const auto entryA = [&] { return EntryOperand{frame + in->A * w}; };
        const auto entryB = [&] { return EntryOperand{frame + in->B * w}; };
        const auto valueA = [&] { return ValueOperand{values[in->A]}; };
        const auto valueB = [&] { return ValueOperand{values[in->B]}; };
        // Every opcode with each kind of its operands: entries, or values of the table.
#define ZORV_TANGENT_CASES(op)                                                                     \
    case op * 4:                                                                                   \
        applied = Apply<op>(in->B, t, entryA(), entryB(), width, Wide);                            \
        break;                                                                                     \
    case op * 4 + ValueA:                                                                          \
        applied = Apply<op>(in->B, t, valueA(), entryB(), width, Wide);                            \
        break;                                                                                     \
    case op * 4 + ValueB:                                                                          \
        applied = Apply<op>(in->B, t, entryA(), valueB(), width, Wide);                            \
        break;                                                                                     \
    case op * 4 + (ValueA | ValueB):                                                               \
        applied = Apply<op>(in->B, t, valueA(), valueB(), width, Wide);                            \
        break;
        // Opcode and operand kinds are folded into one number to cost a single jump. OpMul is 2,
        // so its four forms begin at case 8 and those of OpDiv at 12.
        switch (in->Op * 4 + in->Kinds) {
            ZORV_TANGENT_CASES(OpAdd)
            ZORV_TANGENT_CASES(OpSub)
            ZORV_TANGENT_CASES(OpMul)
            ZORV_TANGENT_CASES(OpDiv)
            ZORV_TANGENT_CASES(OpPow)
            ZORV_TANGENT_CASES(OpNeg)
            ZORV_TANGENT_CASES(OpPos)
        // B of a function is its number, no operand.
        case OpFunction * 4:
            applied = Apply<OpFunction>(in->B, t, entryA(), ValueOperand{0.0}, width, Wide);
            break;
        case OpFunction * 4 + ValueA:
            applied = Apply<OpFunction>(in->B, t, valueA(), ValueOperand{0.0}, width, Wide);
            break;
        default:
            break;
        }
#undef ZORV_TANGENT_CASES
        if (!applied)
            return false;
    }
    return true;
}

// Stops at the first formula that fails, or when stop is set. The outputs of earlier formulas are
// already written by then, so they mean something as a whole only when the result is true.
// Derivative c of formula i goes to i * rowStride + c * columnStride: strides of 3 and 1 put
// derivative 2 of formula 1 at 5, strides of 1 and 3 at 7.
template <typename Width>
bool TangentProgram::ExecuteAll(Width width, double* values, double* derivatives,
                                std::size_t rowStride, std::size_t columnStride,
                                const std::atomic<bool>* stop) {
    const std::size_t w = width.Size();
    for (std::size_t i = 0; i < Formulas.size(); ++i) {
        if (StopAsked(stop))
            return false;
        const Formula& formula = Formulas[i];
        if (formula.Fails || !Execute(formula, width))
            return false;
        if (formula.ResultIsValue) {
            values[i] = Values[formula.Result];
            if (derivatives != nullptr) {
                // The zeros are written out because the caller's array may still hold other
                // numbers.
                for (std::size_t c = 0; c + 1 < w; ++c)
                    derivatives[i * rowStride + c * columnStride] = 0.0;
            }
            continue;
        }
        const double* result = Frame.data() + formula.Result * w;
        values[i] = result[0];
        if (derivatives != nullptr) {
            for (std::size_t c = 0; c + 1 < w; ++c)
                derivatives[i * rowStride + c * columnStride] = result[c + 1];
        }
    }
    return true;
}

// Begin must have set W. Entries with one to three derivatives get loops whose length is known at
// compile time; wider ones run the same operations with a length read at run time.
bool TangentProgram::RunAll(double* values, double* derivatives, std::size_t rowStride,
                            std::size_t columnStride, const std::atomic<bool>* stop) {
    switch (W) {
    case 2:
        return ExecuteAll(FixedWidth<2>{}, values, derivatives, rowStride, columnStride, stop);
    case 3:
        return ExecuteAll(FixedWidth<3>{}, values, derivatives, rowStride, columnStride, stop);
    case 4:
        return ExecuteAll(FixedWidth<4>{}, values, derivatives, rowStride, columnStride, stop);
    default:
        return ExecuteAll(RuntimeWidth{W}, values, derivatives, rowStride, columnStride, stop);
    }
}

} // namespace zorv
