#include "model/CompiledProgram.h"

#include "model/CodeList.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"
#include "model/PowerRule.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

#if defined(__GNUC__)
#define ZORV_COMPUTED_GOTO 1
#else
#define ZORV_COMPUTED_GOTO 0
#endif

namespace zorv {

namespace {

// The evaluation stack holds this many entries; a deeper formula fails at the push that
// does not fit.
constexpr int StackCapacity = CodeList::DefaultCapacity;

// "Checked" marks an operand that is an operation's result: one that is not finite fails the
// formula there, where the operation would no longer carry it to the end (a divisor, a base
// raised to the zeroth power, a function argument, the formula's value). An operand item is
// passed as it is: only NaN fails at a function or a zeroth power.
enum Opcode : uint32_t {
    OpAdd, // Target = A + B
    OpSub,
    OpMul,
    OpDiv, // also fails when B is 0
    OpDivChecked,
    OpNeg,            // Target = -A
    OpPos,            // Target = +A
    OpSquare,         // Target = A ^ 2
    OpPowBy,          // Target = A ^ B, B >= 1 a whole number
    OpPowNegative,    // Target = A ^ -B, B >= 1 a whole number
    OpPowZero,        // Target = A ^ 0
    OpPowZeroChecked, //
    OpPow,            // Target = A ^ B, the exponent a computed value
    OpPowChecked,     //
    OpFunction,       // Target = function number B of A
    OpFunctionChecked,
    OpFinite,     // an operation's result left below the top: fails when not finite
    OpCheck,      // fails when a variable UsedVariables[A .. A + B) was undefined at the start
    OpEnd,        // variable Target's value is A, or it becomes undefined
    OpEndChecked, //
    OpFail,       // variable Target becomes undefined: its formula cannot succeed
    OpHalt,       // the iteration is complete
};

// Operands and results are places in the frame, the program's working memory in the model:
// the step, the stack positions, the numerals, the constants, the variables the iteration
// reads.
struct Instruction {
    Opcode Op = OpHalt;
    uint32_t Target = 0;
    uint32_t A = 0;
    uint32_t B = 0;
};

enum class OperandKind { Result, Numeral, Constant, Variable, Step };

struct Operand {
    OperandKind Kind = OperandKind::Step;
    uint32_t Index = 0; // the stack position of a result, or the index of its kind
};

// An instruction while the program is made: its places are resolved once the numerals and
// constants are all known.
struct Pending {
    Opcode Op;
    Operand Target;
    Operand A;
    Operand B;
};

// What one formula compiles to; Fails when its shape makes it fail on every call.
struct CompiledFormula {
    bool Fails = false;
    std::vector<Pending> Body;
    std::vector<int16_t> Variables; // named by 'v' items, each once
};

class CompiledProgram final : public StepProgram {
public:
    explicit CompiledProgram(const FormulaSystem& model);
    void Step(FormulaSystem& model) const override;
    std::size_t ScratchSize() const override { return FrameSize; }

private:
    bool Fits(const FormulaSystem& model) const;
    CompiledFormula CompileFormula(const CodeList& formula);
    Operand NumeralOperand(float value);
    uint32_t Place(Operand operand) const;
    Instruction Resolve(const Pending& pending) const;
    void Append(int16_t var, const CompiledFormula& formula);

    int16_t VarCount;
    std::size_t FormulaCount;
    std::size_t LargestConstIndex = 0;
    std::vector<float> NumeralValues;
    std::unordered_map<uint32_t, uint32_t> NumeralSlots; // by bit pattern; only while made
    std::vector<int16_t> UsedVariables;
    // The frame: [0] the step, [1..StackCapacity] the stack positions, then the numerals, the
    // constants [0..LargestConstIndex] and the variables [0..VarCount].
    std::size_t NumeralBase = StackCapacity + 1;
    std::size_t ConstBase = 0;
    std::size_t VarBase = 0;
    std::size_t FrameSize = 0;
    // The same program twice: without and with the test of undefined variables.
    std::vector<Instruction> Plain;
    std::vector<Instruction> Checked;
};

CompiledProgram::CompiledProgram(const FormulaSystem& model)
    : VarCount(model.VarCount), FormulaCount(model.Formulas.size()) {
    std::vector<CompiledFormula> formulas;
    formulas.reserve(static_cast<std::size_t>(std::max<int>(VarCount, 0)));
    for (int i = 1; i <= VarCount; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        CompiledFormula formula;
        formula.Fails = true;
        if (slot < model.Formulas.size())
            formula = CompileFormula(model.Formulas[slot]);
        formulas.push_back(std::move(formula));
    }
    ConstBase = NumeralBase + NumeralValues.size();
    VarBase = ConstBase + LargestConstIndex + 1;
    FrameSize = VarBase + static_cast<std::size_t>(std::max<int>(VarCount, 0)) + 1;
    for (int i = 1; i <= VarCount; ++i)
        Append(static_cast<int16_t>(i), formulas[static_cast<std::size_t>(i - 1)]);
    Plain.push_back(Instruction{});
    Checked.push_back(Instruction{});
    NumeralSlots.clear();
}

Operand CompiledProgram::NumeralOperand(float value) {
    const auto [place, added] = NumeralSlots.try_emplace(
        std::bit_cast<uint32_t>(value), static_cast<uint32_t>(NumeralValues.size()));
    if (added)
        NumeralValues.push_back(value);
    return {OperandKind::Numeral, place->second};
}

uint32_t CompiledProgram::Place(Operand operand) const {
    switch (operand.Kind) {
    case OperandKind::Result:
        return operand.Index;
    case OperandKind::Numeral:
        return static_cast<uint32_t>(NumeralBase + operand.Index);
    case OperandKind::Constant:
        return static_cast<uint32_t>(ConstBase + operand.Index);
    case OperandKind::Variable:
        return static_cast<uint32_t>(VarBase + operand.Index);
    default:
        return 0;
    }
}

// B of a power, a function or a check is a count or a number, not a place.
Instruction CompiledProgram::Resolve(const Pending& pending) const {
    Instruction instruction{pending.Op, Place(pending.Target), Place(pending.A), Place(pending.B)};
    switch (pending.Op) {
    case OpPowBy:
    case OpPowNegative:
    case OpFunction:
    case OpFunctionChecked:
        instruction.B = pending.B.Index;
        break;
    default:
        break;
    }
    return instruction;
}

void CompiledProgram::Append(int16_t var, const CompiledFormula& formula) {
    const uint32_t target = static_cast<uint32_t>(var);
    if (formula.Fails) {
        const Instruction fail{OpFail, target, 0, 0};
        Plain.push_back(fail);
        Checked.push_back(fail);
        return;
    }
    if (!formula.Variables.empty()) {
        Checked.push_back(Instruction{OpCheck, target, static_cast<uint32_t>(UsedVariables.size()),
                                      static_cast<uint32_t>(formula.Variables.size())});
        UsedVariables.insert(UsedVariables.end(), formula.Variables.begin(),
                             formula.Variables.end());
    }
    for (const Pending& pending : formula.Body) {
        Instruction instruction = Resolve(pending);
        if (pending.Op == OpEnd || pending.Op == OpEndChecked)
            instruction.Target = target;
        Plain.push_back(instruction);
        Checked.push_back(instruction);
    }
}

bool IsResult(Operand operand) {
    return operand.Kind == OperandKind::Result;
}

// The formula's items walked as the evaluator walks them, with operands in place of values.
CompiledFormula CompiledProgram::CompileFormula(const CodeList& formula) {
    CompiledFormula result;
    std::vector<Operand> stack;
    const auto fail = [&result]() {
        result.Fails = true;
        return result;
    };
    const auto pushOperand = [&stack](Operand operand) {
        if (static_cast<int>(stack.size()) >= StackCapacity)
            return false;
        stack.push_back(operand);
        return true;
    };
    const auto pop = [&stack]() {
        const Operand top = stack.back();
        stack.pop_back();
        return top;
    };
    // The result of an operation takes the place of its stack position.
    const auto emit = [&stack, &result](Opcode op, Operand a, Operand b) {
        const Operand target{OperandKind::Result, static_cast<uint32_t>(stack.size() + 1)};
        result.Body.push_back(Pending{op, target, a, b});
        stack.push_back(target);
    };
    const auto count = [](int n) { return Operand{OperandKind::Step, static_cast<uint32_t>(n)}; };
    for (const CodeItem& item : formula) {
        switch (item.Kind) {
        case 'r':
            if (!pushOperand(NumeralOperand(item.Real())))
                return fail();
            break;
        case 'c': {
            const int16_t index = item.Index();
            if (index < 1 || !pushOperand({OperandKind::Constant, static_cast<uint32_t>(index)}))
                return fail();
            LargestConstIndex = std::max(LargestConstIndex, static_cast<std::size_t>(index));
            break;
        }
        case 'v': {
            const int16_t index = item.Index();
            if (index < 1 || index > VarCount ||
                !pushOperand({OperandKind::Variable, static_cast<uint32_t>(index)}))
                return fail();
            result.Variables.push_back(index);
            break;
        }
        case 't':
            if (!pushOperand({OperandKind::Step, 0}))
                return fail();
            break;
        case 'o': {
            if (item.Arity != 1 && item.Arity != 2)
                return fail();
            if (item.Arity > static_cast<int>(stack.size()))
                return fail();
            const Operand right = pop();
            const char op = item.Operator();
            if (item.Arity == 1) {
                if (op != '+' && op != '-')
                    return fail();
                emit(op == '+' ? OpPos : OpNeg, right, {});
                break;
            }
            const Operand left = pop();
            switch (op) {
            case '+':
                emit(OpAdd, left, right);
                break;
            case '-':
                emit(OpSub, left, right);
                break;
            case '*':
                emit(OpMul, left, right);
                break;
            case '/':
                emit(IsResult(right) ? OpDivChecked : OpDiv, left, right);
                break;
            case '^': {
                if (right.Kind != OperandKind::Numeral) {
                    emit(IsResult(left) ? OpPowChecked : OpPow, left, right);
                    break;
                }
                const std::optional<int> power = RoundedExponent(NumeralValues[right.Index]);
                if (!power)
                    return fail();
                if (*power == 0)
                    emit(IsResult(left) ? OpPowZeroChecked : OpPowZero, left, {});
                else if (*power == 2)
                    emit(OpSquare, left, {});
                else if (*power > 0)
                    emit(OpPowBy, left, count(*power));
                else
                    emit(OpPowNegative, left, count(-*power));
                break;
            }
            default:
                return fail();
            }
            break;
        }
        case 'f': {
            const int16_t number = item.Index();
            if (item.Arity != 1 || stack.empty() || number < 1 || number > FunctionCount)
                return fail();
            const Operand argument = pop();
            emit(IsResult(argument) ? OpFunctionChecked : OpFunction, argument, count(number));
            break;
        }
        default:
            return fail();
        }
    }
    // The topmost entry is the value; results below it are discarded, but must have been
    // finite.
    if (stack.empty())
        return fail();
    for (std::size_t k = 0; k + 1 < stack.size(); ++k) {
        if (IsResult(stack[k]))
            result.Body.push_back(Pending{OpFinite, {}, stack[k], {}});
    }
    result.Body.push_back(
        Pending{IsResult(stack.back()) ? OpEndChecked : OpEnd, {}, stack.back(), {}});
    std::sort(result.Variables.begin(), result.Variables.end());
    result.Variables.erase(std::unique(result.Variables.begin(), result.Variables.end()),
                           result.Variables.end());
    return result;
}

bool CompiledProgram::Fits(const FormulaSystem& model) const {
    return model.VarCount == VarCount && model.Formulas.size() == FormulaCount &&
           (LargestConstIndex == 0 || model.ConstValues.size() > LargestConstIndex) &&
           model.ProgramScratch.size() >= FrameSize;
}

inline float Rounded(double value) {
    return static_cast<float>(value);
}

inline uint32_t NotFinite(float value) {
    return !std::isfinite(value);
}

// base ^ count by rounded products. Nothing is tested: a product that is not finite stays so,
// and fails where the value is tested.
[[gnu::noinline]] float PowerBy(float base, uint32_t count) {
    float product = 1.0f;
    for (uint32_t i = 0; i < count; ++i)
        product = Rounded(static_cast<double>(product) * base);
    return product;
}

// 1 / base ^ count: the product must be finite and not 0.
[[gnu::noinline]] float PowerNegative(float base, uint32_t count, uint32_t& failed) {
    const float product = PowerBy(base, count);
    failed |= NotFinite(product) | (product == 0.0f);
    return Rounded(1.0 / static_cast<double>(product == 0.0f ? 1.0f : product));
}

[[gnu::noinline]] float Power(float base, float exponent, uint32_t baseTest, uint32_t& failed) {
    float result = 0.0f;
    failed |= baseTest | !RaisePower(base, exponent, result);
    return result;
}

struct IterationFrame {
    float* Frame = nullptr;
    float* Target = nullptr;
    uint8_t* Undefined = nullptr;
    const uint8_t* WasUndefined = nullptr;
    const int16_t* UsedVariables = nullptr;
    int32_t NewlyUndefined = 0;
};

// One iteration: every formula of the stream in turn. True when a formula failed.
bool RunIteration(const Instruction* pc, IterationFrame& frame) {
    float* const f = frame.Frame;
    uint32_t failed = 0;
    bool anyFailed = false;
#if ZORV_COMPUTED_GOTO
    static const void* const labels[] = {&&Add,        &&Sub,        &&Mul,      &&Div,
                                         &&DivChecked, &&Neg,        &&Pos,      &&Square,
                                         &&PowBy,      &&PowNeg,     &&PowZero,  &&PowZeroChecked,
                                         &&Pow,        &&PowChecked, &&Function, &&FunctionChecked,
                                         &&Finite,     &&Check,      &&End,      &&EndChecked,
                                         &&Fail,       &&Halt};
#define ZORV_CASE(label, op)                                                                       \
    label:
#define ZORV_NEXT()                                                                                \
    do {                                                                                           \
        ++pc;                                                                                      \
        goto* labels[pc->Op];                                                                      \
    } while (0)
    goto* labels[pc->Op];
#else
#define ZORV_CASE(label, op) case op:
#define ZORV_NEXT()                                                                                \
    ++pc;                                                                                          \
    continue
    for (;;) {
        switch (pc->Op) {
#endif
    ZORV_CASE(Add, OpAdd) {
        f[pc->Target] = Rounded(static_cast<double>(f[pc->A]) + f[pc->B]);
        ZORV_NEXT();
    }
    ZORV_CASE(Sub, OpSub) {
        f[pc->Target] = Rounded(static_cast<double>(f[pc->A]) - f[pc->B]);
        ZORV_NEXT();
    }
    ZORV_CASE(Mul, OpMul) {
        f[pc->Target] = Rounded(static_cast<double>(f[pc->A]) * f[pc->B]);
        ZORV_NEXT();
    }
    ZORV_CASE(Div, OpDiv) {
        const double divisor = f[pc->B];
        failed |= divisor == 0.0;
        f[pc->Target] = Rounded(f[pc->A] / (divisor == 0.0 ? 1.0 : divisor));
        ZORV_NEXT();
    }
    ZORV_CASE(DivChecked, OpDivChecked) {
        const double divisor = f[pc->B];
        failed |= (divisor == 0.0) | NotFinite(f[pc->B]);
        f[pc->Target] = Rounded(f[pc->A] / (divisor == 0.0 ? 1.0 : divisor));
        ZORV_NEXT();
    }
    ZORV_CASE(Neg, OpNeg) {
        f[pc->Target] = -f[pc->A];
        ZORV_NEXT();
    }
    ZORV_CASE(Pos, OpPos) {
        f[pc->Target] = f[pc->A];
        ZORV_NEXT();
    }
    ZORV_CASE(Square, OpSquare) {
        const double base = f[pc->A];
        f[pc->Target] = Rounded(base * base);
        ZORV_NEXT();
    }
    ZORV_CASE(PowBy, OpPowBy) {
        f[pc->Target] = PowerBy(f[pc->A], pc->B);
        ZORV_NEXT();
    }
    ZORV_CASE(PowNeg, OpPowNegative) {
        f[pc->Target] = PowerNegative(f[pc->A], pc->B, failed);
        ZORV_NEXT();
    }
    ZORV_CASE(PowZero, OpPowZero) {
        failed |= std::isnan(f[pc->A]);
        f[pc->Target] = 1.0f;
        ZORV_NEXT();
    }
    ZORV_CASE(PowZeroChecked, OpPowZeroChecked) {
        failed |= NotFinite(f[pc->A]);
        f[pc->Target] = 1.0f;
        ZORV_NEXT();
    }
    ZORV_CASE(Pow, OpPow) {
        const float base = f[pc->A];
        f[pc->Target] = Power(base, f[pc->B], std::isnan(base), failed);
        ZORV_NEXT();
    }
    ZORV_CASE(PowChecked, OpPowChecked) {
        const float base = f[pc->A];
        f[pc->Target] = Power(base, f[pc->B], NotFinite(base), failed);
        ZORV_NEXT();
    }
    ZORV_CASE(Function, OpFunction) {
        const float x = f[pc->A];
        const float r = FunctionValues[pc->B](x);
        failed |= std::isnan(x) | NotFinite(r);
        f[pc->Target] = r;
        ZORV_NEXT();
    }
    ZORV_CASE(FunctionChecked, OpFunctionChecked) {
        const float x = f[pc->A];
        const float r = FunctionValues[pc->B](x);
        failed |= NotFinite(x) | NotFinite(r);
        f[pc->Target] = r;
        ZORV_NEXT();
    }
    ZORV_CASE(Finite, OpFinite) {
        failed |= NotFinite(f[pc->A]);
        ZORV_NEXT();
    }
    ZORV_CASE(Check, OpCheck) {
        const int16_t* used = frame.UsedVariables + pc->A;
        for (uint32_t j = 0; j < pc->B; ++j)
            failed |= frame.WasUndefined[used[j]] != 0;
        ZORV_NEXT();
    }
    ZORV_CASE(EndChecked, OpEndChecked) {
        failed |= NotFinite(f[pc->A]);
        goto End;
    }
    ZORV_CASE(End, OpEnd) {
        if (failed) {
            frame.NewlyUndefined += frame.Undefined[pc->Target] == 0;
            frame.Undefined[pc->Target] = 1;
            anyFailed = true;
            failed = 0;
        } else {
            frame.Target[pc->Target] = f[pc->A];
        }
        ZORV_NEXT();
    }
    ZORV_CASE(Fail, OpFail) {
        frame.NewlyUndefined += frame.Undefined[pc->Target] == 0;
        frame.Undefined[pc->Target] = 1;
        anyFailed = true;
        ZORV_NEXT();
    }
    ZORV_CASE(Halt, OpHalt) {
        return anyFailed;
    }
#if !ZORV_COMPUTED_GOTO
}
}
#endif
#undef ZORV_CASE
#undef ZORV_NEXT
}

void CompiledProgram::Step(FormulaSystem& model) const {
    if (!Fits(model)) {
        model.ReferenceStep();
        return;
    }
    std::copy(model.Values.begin(), model.Values.end(), model.PrevValues.begin());
    std::copy(model.Undefined.begin(), model.Undefined.end(), model.PrevUndefined.begin());
    const int32_t undefinedBefore = static_cast<int32_t>(std::count_if(
        model.Undefined.begin() + 1, model.Undefined.end(), [](uint8_t flag) { return flag; }));
    // Once a variable is undefined the call makes one iteration: the slower stream then.
    const Instruction* stream = undefinedBefore == 0 ? Plain.data() : Checked.data();
    float* const frameStart = model.ProgramScratch.data();
    std::copy(NumeralValues.begin(), NumeralValues.end(), frameStart + NumeralBase);
    if (LargestConstIndex > 0)
        std::copy(model.ConstValues.begin() + 1,
                  model.ConstValues.begin() + 1 + static_cast<std::ptrdiff_t>(LargestConstIndex),
                  frameStart + ConstBase + 1);
    IterationFrame frame;
    frame.Frame = frameStart;
    frame.Undefined = model.Undefined.data();
    frame.WasUndefined = model.PrevUndefined.data();
    frame.UsedVariables = UsedVariables.data();
    const std::size_t n = static_cast<std::size_t>(VarCount);
    model.BufferCount = 0;
    bool stop = false;
    while (!stop && model.BufferCount < StepBufferCount) {
        const std::size_t k = static_cast<std::size_t>(++model.BufferCount);
        model.StepCounter = FormulaSystem::StepsAfter(model.StepCounter, 1);
        const float* source = (k == 1 ? model.PrevValues : model.Buffers[k - 1]).data();
        std::copy(source + 1, source + 1 + n, frameStart + VarBase + 1);
        frameStart[0] = static_cast<float>(model.StepCounter);
        frame.Target = model.Buffers[k].data();
        // A flag set in an earlier call ends the call as one set now does.
        stop = RunIteration(stream, frame) || undefinedBefore > 0;
    }
    const std::vector<float>& last = model.Buffers[static_cast<std::size_t>(model.BufferCount)];
    std::copy(last.begin(), last.end(), model.Values.begin());
    model.LastCallTally = FormulaSystem::CallTally{true, undefinedBefore + frame.NewlyUndefined,
                                                   frame.NewlyUndefined > 0};
}

} // namespace

std::unique_ptr<StepProgram> MakeCompiledProgram(const FormulaSystem& model) {
    return std::make_unique<CompiledProgram>(model);
}

} // namespace zorv
