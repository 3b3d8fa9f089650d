/*
 * Evaluates a model's formulas in double together with their first derivatives, by running each
 * formula's items over a stack whose entries hold a value followed by one derivative per
 * direction. Evaluate and EvaluateAlong try native code first, then the compiled program, then the
 * interpreter FormulaPass, which goes formula by formula. The seeds decide what the directions
 * mean: the state variables themselves or given tangent vectors. Interpreter calls share the work
 * space Stack, and FormulaAlong leaves its derivatives in Along for EvaluateAlong to copy, so one
 * evaluator serves one call at a time.
 */
#include "model/JacobianEvaluator.h"

#include "model/Functions.h"
#include "model/StopAsked.h"
#include "model/TangentOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zorv {

using namespace tangent;

namespace {

// How a variable's entry is seeded: its derivatives by the state variables (an axis), or its
// components along given tangent directions.
struct AxisSeed {
    // Slot 0 of an entry is the value, so variable 2 of 3 becomes {value, 0, 1, 0}. Only the 1 is
    // written: the caller must have zeroed the entry.
    void operator()(double* entry, int index) const {
        entry[static_cast<std::size_t>(index)] = 1.0;
    }
};
struct DirectionSeed {
    const double* Directions; // Count columns of n values
    std::size_t N;
    std::size_t Count;
    // Variables count from 1 and the columns from 0: with N = 3, variable 2 takes its component
    // along the second direction (c = 1) from Directions[4] and puts it in entry[2].
    void operator()(double* entry, int index) const {
        for (std::size_t c = 0; c < Count; ++c)
            entry[c + 1] = Directions[c * N + static_cast<std::size_t>(index - 1)];
    }
};

// One formula's items applied to a stack of entries of the given width.
template <typename Width, typename Seed = AxisSeed> class FormulaPass {
public:
    // numerals: a double-precision model's numerals of the formula, or none.
    FormulaPass(const FormulaSystem& model, double* stack, Width width, int count,
                const std::vector<double>* numerals, int16_t seeded, double seededValue,
                const double* constants, Seed seed = {})
        : Model(model), Stack(stack), W(width), Count(count), Wide(model.IsDouble()),
          Numerals(numerals), Seeded(seeded), SeededValue(seededValue), Constants(constants),
          SeedVariable(seed) {}

    // Items are in postfix order: operands push an entry, operators and functions replace their
    // operands by the result. The first item that fails ends the run with value and gradient
    // untouched. Numeral is not reset here, so a pass object is good for one run.
    bool Run(const CodeList& formula, const double* state, const uint8_t* undefined, double time,
             double& value, double* gradient) {
        int top = 0; // entries on the stack
        for (const CodeItem& item : formula) {
            bool applied = false;
            switch (item.Kind) {
            case 'o':
                applied = ApplyOperator(item, top);
                break;
            case 'f':
                applied = ApplyFunction(item, top);
                break;
            default:
                applied = PushOperand(item, state, undefined, time, top);
                break;
            }
            if (!applied)
                return false;
        }
        // An empty formula leaves nothing on the stack and fails here.
        if (top < 1)
            return false;
        const double* result = Entry(top - 1);
        value = result[0];
        if (gradient != nullptr)
            std::copy(result + 1, result + W.Size(), gradient);
        return true;
    }

private:
    double* Entry(int index) const { return Stack + static_cast<std::size_t>(index) * W.Size(); }

    bool PushOperand(const CodeItem& item, const double* state, const uint8_t* undefined,
                     double time, int& top) {
        double* entry = Entry(top);
        // The slot may hold numbers from an earlier formula, and a seed or a numeral does not
        // write all of it; what stays 0 is a derivative that is really 0.
        for (std::size_t j = 0; j < W.Size(); ++j)
            entry[j] = 0.0;
        switch (item.Kind) {
        case 'r':
            // Numerals are matched to 'r' items by order alone, so the third such item reads
            // element 2. The count goes on even when the item's own value is used.
            entry[0] = Numerals != nullptr && Numeral < Numerals->size() ? (*Numerals)[Numeral]
                                                                         : item.Real();
            ++Numeral;
            break;
        case 'c': {
            const int16_t index = item.Index();
            const std::size_t slot = static_cast<std::size_t>(index);
            if (index < 1 || slot >= Model.ConstValues.size())
                return false;
            // The seeded constant wins over both other sources. Its derivative goes in the last
            // slot, after those of the variables. Seeded = 0 matches nothing, since index is at
            // least 1 here.
            if (index == Seeded) {
                entry[0] = SeededValue;
                entry[W.Size() - 1] = 1.0;
            } else if (Constants != nullptr) {
                entry[0] = Constants[index];
            } else {
                entry[0] = Wide && slot < Model.DoubleConstValues.size()
                               ? Model.DoubleConstValues[slot]
                               : Model.ConstValues[slot];
            }
            break;
        }
        case 'v': {
            const int16_t index = item.Index();
            // The index is checked before it reaches the flags and the state, which are both
            // numbered from 0.
            if (index < 1 || index > Count || (undefined != nullptr && undefined[index - 1]))
                return false;
            entry[0] = state[index - 1];
            SeedVariable(entry, index);
            break;
        }
        case 't':
            // A single-precision model sees the step number rounded to float: 16777217 is read as
            // 16777216.
            entry[0] = Wide ? time : static_cast<double>(static_cast<float>(time));
            break;
        default:
            return false;
        }
        ++top;
        return true;
    }

    bool ApplyOperator(const CodeItem& item, int& top) {
        const int arity = item.Arity;
        // An operator with too few entries below it would read before the start of the stack.
        if ((arity != 1 && arity != 2) || arity > top)
            return false;
        double* r = Entry(top - 1);
        const char op = item.Operator();
        if (arity == 1) {
            if (op != '-' && op != '+')
                return false;
            // The result overwrites the operand, so the stack height stays the same.
            return ApplyOpcode(op == '-' ? OpNeg : OpPos, 0, r, EntryOperand{r}, ValueOperand{0.0},
                               W, Wide);
        }
        // The left operand was pushed first and lies deeper: for a - b, l is a and r is b. The
        // result replaces l, and r's slot becomes free for the next push.
        double* l = Entry(top - 2);
        const uint16_t code = BinaryOpcode(op);
        if (code == OpCount)
            return false;
        --top;
        return ApplyOpcode(code, 0, l, EntryOperand{l}, EntryOperand{r}, W, Wide);
    }

    bool ApplyFunction(const CodeItem& item, int& top) {
        if (item.Arity != 1 || top < 1)
            return false;
        double* x = Entry(top - 1);
        const int16_t number = item.Index();
        if (number < 1 || number > FunctionCount)
            return false;
        return ApplyOpcode(OpFunction, static_cast<uint32_t>(number), x, EntryOperand{x},
                           ValueOperand{0.0}, W, Wide);
    }

    const FormulaSystem& Model;
    double* Stack;
    Width W;
    int Count;
    bool Wide;
    const std::vector<double>* Numerals;
    std::size_t Numeral = 0; // real items met so far
    int16_t Seeded;
    double SeededValue;
    const double* Constants;
    Seed SeedVariable;
};

} // namespace

// An item pushes at most one entry, so the longest formula's item count bounds the stack height.
// With 3 variables and a longest formula of 7 items, Stack gets 8 * 5 = 40 doubles. The size is
// fixed here, so the model's formulas must not grow longer while this evaluator is used.
JacobianEvaluator::JacobianEvaluator(const FormulaSystem& model)
    : Model(model), Count(model.VarCount), Width(static_cast<std::size_t>(model.VarCount) + 1),
      Compiled(model) {
    std::size_t longest = 1;
    for (const CodeList& formula : model.Formulas)
        longest = std::max(longest, static_cast<std::size_t>(formula.Count()));
    // Room for the seeded constant's direction too: seeding allocates nothing.
    Stack.assign((longest + 1) * (Width + 1), 0.0);
    Along.assign(Width, 0.0);
}

bool JacobianEvaluator::SeedConstant(int16_t index, double value) {
    if (index < 0 || (index > 0 && static_cast<std::size_t>(index) >= Model.ConstValues.size()))
        return false;
    Seeded = index;
    SeededValue = value;
    // With 3 variables an entry is 4 doubles wide, or 5 with a seeded constant. A refused index
    // returns earlier and leaves the previous seed in force.
    Width = static_cast<std::size_t>(Count) + (index > 0 ? 2 : 1);
    return true;
}

bool JacobianEvaluator::Compiles(const uint8_t* undefined, int directions) const {
    if (!CompiledOn || directions > TangentProgram::MaxDirections || !Compiled.Fits(Model))
        return false;
    // One set flag anywhere sends the whole call to the interpreter, even if no formula uses that
    // variable.
    return undefined == nullptr ||
           std::none_of(undefined, undefined + Count, [](uint8_t flag) { return flag != 0; });
}

// Earlier native code is dropped first, so after a failure none remains and calls use the compiled
// program.
bool JacobianEvaluator::UseNativeCode(int directions, int laneWidth) {
    Native.reset();
    NativeJacobian.clear();
    if (directions < 1)
        return true;
    Native = MakeNativeTangent(Compiled, directions, laneWidth);
    // The buffer is made only when the directions are as many as the variables. Evaluate takes its
    // being non-empty as the sign that Native can give a full Jacobian, and having it ready spares
    // an allocation there.
    if (Native && directions == Count)
        NativeJacobian.assign(static_cast<std::size_t>(Count) * static_cast<std::size_t>(Count),
                              0.0);
    return Native != nullptr;
}

bool JacobianEvaluator::Evaluate(const double* state, const uint8_t* undefined, double time,
                                 double* values, double* jacobian, const std::atomic<bool>* stop) {
    // Columns per row: Count, plus one for a seeded constant. Both compiled branches below require
    // Seeded == 0, so there n equals Count.
    const std::size_t n = Width - 1;
    if (Seeded == 0 && Compiles(undefined, Count) && !NativeJacobian.empty()) {
        // Set again before each run, because the step number and the constants may have changed
        // since the last one.
        Compiled.SetValues(Model, time, Constants);
        if (!Native->Run(state, nullptr, values, NativeJacobian.data(), stop))
            return false;
        if (jacobian != nullptr) {
            for (std::size_t i = 0; i < n; ++i) {
                // Native code writes one column per direction and the caller expects rows. With n
                // = 3, the derivative of formula 1 by variable 3 moves from element 6 to element
                // 2.
                for (std::size_t j = 0; j < n; ++j)
                    jacobian[i * n + j] = NativeJacobian[j * n + i];
            }
        }
        return true;
    }
    if (Seeded == 0 && Compiles(undefined, Count)) {
        Compiled.Begin(Model, state, nullptr, Count, time, Constants);
        // The last two numbers before stop are strides: n from one formula to the next and 1 from
        // one direction to the next, which gives rows. EvaluateAlong swaps their roles to get
        // columns.
        return Compiled.RunAll(values, jacobian, n, 1, stop);
    }
    for (int i = 0; i < Count; ++i) {
        if (StopAsked(stop))
            return false;
        double* row = jacobian != nullptr ? jacobian + static_cast<std::size_t>(i) * n : nullptr;
        if (!EvaluateFormula(i + 1, state, undefined, time, values[i], row))
            return false;
    }
    return true;
}

bool JacobianEvaluator::EvaluateFormula(int variable, const double* state, const uint8_t* undefined,
                                        double time, double& value, double* gradient) {
    if (variable < 1 || variable > Count ||
        static_cast<std::size_t>(variable) >= Model.Formulas.size())
        return false;
    const std::size_t slot = static_cast<std::size_t>(variable);
    const CodeList& formula = Model.Formulas[slot];
    const std::vector<double>* numerals =
        Model.IsDouble() && slot < Model.Numerals.size() ? &Model.Numerals[slot] : nullptr;
    // The switch below turns the common small widths into types, so that the loops over an entry
    // have a length known at compile time; other widths go through the same code with a length
    // read at run time.
    auto run = [&](auto width) {
        return FormulaPass(Model, Stack.data(), width, Count, numerals, Seeded, SeededValue,
                           Constants)
            .Run(formula, state, undefined, time, value, gradient);
    };
    // Width counts the value too: 5 means four variables, or three and a seeded constant.
    switch (Width) {
    case 2:
        return run(FixedWidth<2>{});
    case 3:
        return run(FixedWidth<3>{});
    case 4:
        return run(FixedWidth<4>{});
    case 5:
        return run(FixedWidth<5>{});
    case 6:
        return run(FixedWidth<6>{});
    default:
        return run(RuntimeWidth{Width});
    }
}

bool JacobianEvaluator::EvaluateAlong(const double* state, const uint8_t* undefined, double time,
                                      const double* directions, int count, double* values,
                                      double* products, const std::atomic<bool>* stop) {
    // Stack and Along are sized for at most Count directions, so a larger count would run past
    // them.
    if (count < 1 || count > Count)
        return false;
    const std::size_t n = static_cast<std::size_t>(Count);
    const std::size_t k = static_cast<std::size_t>(count);
    // Native code is made for one number of directions; a call with another count goes on to the
    // compiled program.
    if (Compiles(undefined, count) && Native && Native->Directions() == count) {
        Compiled.SetValues(Model, time, Constants);
        return Native->Run(state, directions, values, products, stop);
    }
    if (Compiles(undefined, count)) {
        Compiled.Begin(Model, state, directions, count, time, Constants);
        return Compiled.RunAll(values, products, 1, n, stop);
    }
    for (int i = 0; i < Count; ++i) {
        if (StopAsked(stop))
            return false;
        if (!FormulaAlong(i + 1, state, undefined, time, directions, count, values[i]))
            return false;
        // Along holds one formula's derivatives over all directions, and products keeps a column
        // per direction, so the copy strides by n: with n = 3, formula 2 fills elements 1, 4, 7
        // and so on.
        for (std::size_t c = 0; c < k; ++c)
            products[c * n + static_cast<std::size_t>(i)] = Along[c];
    }
    return true;
}

// A seeded constant is no direction here: the directions are the tangent vectors alone.
bool JacobianEvaluator::FormulaAlong(int variable, const double* state, const uint8_t* undefined,
                                     double time, const double* directions, int count,
                                     double& value) {
    // Only the upper bound needs a test, as EvaluateAlong numbers the formulas from 1.
    const std::size_t slot = static_cast<std::size_t>(variable);
    if (slot >= Model.Formulas.size())
        return false;
    const CodeList& formula = Model.Formulas[slot];
    const std::vector<double>* numerals =
        Model.IsDouble() && slot < Model.Numerals.size() ? &Model.Numerals[slot] : nullptr;
    const DirectionSeed seed{directions, static_cast<std::size_t>(Count),
                             static_cast<std::size_t>(count)};
    auto run = [&](auto width) {
        return FormulaPass(Model, Stack.data(), width, Count, numerals, 0, 0.0, Constants, seed)
            .Run(formula, state, undefined, time, value, Along.data());
    };
    // One slot more than the directions, for the value: count 1 runs with width 2.
    switch (count) {
    case 1:
        return run(FixedWidth<2>{});
    case 2:
        return run(FixedWidth<3>{});
    case 3:
        return run(FixedWidth<4>{});
    case 4:
        return run(FixedWidth<5>{});
    default:
        return run(RuntimeWidth{static_cast<std::size_t>(count) + 1});
    }
}

} // namespace zorv
