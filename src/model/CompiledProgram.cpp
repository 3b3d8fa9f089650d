#include "model/CompiledProgram.h"

#include "model/CodeList.h"
#include "model/CopyEntries.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"
#include "model/PowerRule.h"
#include "model/StopAsked.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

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
    OpPow,            // Target = A ^ B, the exponent a computed value
    OpPowChecked,     //
    OpNeg,            // Target = -A
    OpPos,            // Target = +A
    OpSquare,         // Target = A ^ 2
    OpPowBy,          // Target = A ^ B, B >= 1 a whole number
    OpPowNegative,    // Target = A ^ -B, B >= 1 a whole number
    OpPowZero,        // Target = A ^ 0
    OpPowZeroChecked, //
    OpFunction,       // Target = function number B of A
    OpFunctionChecked,
    OpFinite,     // an operation's result left below the top: fails when not finite
    OpEnd,        // variable Target's value is A, or it becomes undefined
    OpEndChecked, //
    OpCheck,      // fails when a variable UsedVariables[A .. A + B) was undefined at the start
    OpFail,       // variable Target becomes undefined: its formula cannot succeed
    OpHalt,       // the iteration is complete
    OpcodeCount
};

// An operation's result that the very next instruction consumes is handed over in a register
// (the accumulator) instead of its place, and the operation that makes a formula's value ends
// the formula itself: the opcode's variant says which operand comes from the accumulator and
// where the result goes.
constexpr uint32_t FromAccumulatorA = 1;
constexpr uint32_t FromAccumulatorB = 2;
constexpr uint32_t ToAccumulator = 4;
constexpr uint32_t ToEnd = 8; // Target is then the variable, as an End's
constexpr uint32_t VariantCount = 16;

// Operands and results are places in the frame, the program's working memory in the model:
// the step, the stack positions, the numerals, the constants, the variables the iteration
// reads.
struct Instruction {
    uint32_t Op = 0; // Opcode * VariantCount + variant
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
    uint32_t Variant = 0;
};

// What one formula compiles to; Fails when its shape makes it fail on every call.
struct CompiledFormula {
    bool Fails = false;
    std::vector<Pending> Body;
    std::vector<int16_t> Variables; // named by 'v' items, each once
    void Clear() {
        Fails = false;
        Body.clear();
        Variables.clear();
    }
};

// The numerals met so far by bit pattern, each with its index: an open-addressed table, as a
// file of thousands of formulas names its few numerals many times over.
class NumeralIndex {
public:
    // The index of value, added to values when it is new.
    uint32_t Find(float value, std::vector<float>& values) {
        if (2 * (values.size() + 1) > Slots.size())
            Grow(values);
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        for (std::size_t at = Home(bits);; at = (at + 1) & (Slots.size() - 1)) {
            Slot& slot = Slots[at];
            if (!slot.Used) {
                slot = {true, bits, static_cast<uint32_t>(values.size())};
                values.push_back(value);
                return slot.Index;
            }
            if (slot.Bits == bits)
                return slot.Index;
        }
    }

private:
    struct Slot {
        bool Used = false;
        uint32_t Bits = 0;
        uint32_t Index = 0;
    };
    std::size_t Home(uint32_t bits) const {
        return static_cast<std::size_t>((bits * 0x9E3779B1u) >> 8) & (Slots.size() - 1);
    }
    void Grow(const std::vector<float>& values) {
        Slots.assign(std::max<std::size_t>(16, 2 * Slots.size()), Slot{});
        for (uint32_t index = 0; index < values.size(); ++index) {
            const uint32_t bits = std::bit_cast<uint32_t>(values[index]);
            std::size_t at = Home(bits);
            while (Slots[at].Used)
                at = (at + 1) & (Slots.size() - 1);
            Slots[at] = {true, bits, index};
        }
    }
    std::vector<Slot> Slots;
};

// Where a compiled formula's instructions and variables lie among all of them.
struct FormulaSpan {
    bool Fails = true;
    std::size_t First = 0;
    std::size_t Count = 0;
    std::size_t FirstVariable = 0;
    std::size_t VariableCount = 0;
};

class CompiledProgram final : public StepProgram {
public:
    explicit CompiledProgram(const FormulaSystem& model);
    void Step(FormulaSystem& model) const override;
    std::size_t ScratchSize() const override { return FrameSize; }

private:
    bool Fits(const FormulaSystem& model) const;
    // Into result, which is cleared first.
    void CompileFormula(const CodeList& formula, CompiledFormula& result);
    Operand NumeralOperand(float value);
    uint32_t Place(Operand operand, int area) const;
    Instruction Resolve(const Pending& pending, int area) const;
    void Append(int16_t var, const FormulaSpan& span, const std::vector<Pending>& bodies,
                const std::vector<int16_t>& variables);

    int16_t VarCount;
    std::size_t FormulaCount;
    std::size_t LargestConstIndex = 0;
    std::vector<float> NumeralValues;
    NumeralIndex NumeralSlots;  // only while made
    std::vector<Operand> Stack; // only while made
    std::vector<int16_t> UsedVariables;
    // The frame: [0] the step, [1..StackCapacity] the stack positions, then the numerals, the
    // constants [0..LargestConstIndex] and two areas of the variables [0..VarCount]: an
    // iteration reads one and writes the other, the next one the other way round.
    std::size_t NumeralBase = StackCapacity + 1;
    std::size_t ConstBase = 0;
    std::size_t VarBase[2] = {0, 0};
    std::size_t FrameSize = 0;
    // The program for an iteration that reads area 0 and for one that reads area 1, and the one
    // that also tests undefined variables (a call that makes one iteration, from area 0).
    std::vector<Instruction> Plain[2];
    std::vector<Instruction> Checked;
};

CompiledProgram::CompiledProgram(const FormulaSystem& model)
    : VarCount(model.VarCount), FormulaCount(model.Formulas.size()) {
    // Every formula's instructions one after the other, resolved once the places are known.
    std::vector<FormulaSpan> spans(static_cast<std::size_t>(std::max<int>(VarCount, 0)));
    std::vector<Pending> bodies;
    std::vector<int16_t> variables;
    CompiledFormula formula;
    for (int i = 1; i <= VarCount; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        if (slot >= model.Formulas.size())
            continue;
        CompileFormula(model.Formulas[slot], formula);
        FormulaSpan& span = spans[slot - 1];
        span.Fails = formula.Fails;
        if (formula.Fails)
            continue;
        span.First = bodies.size();
        span.Count = formula.Body.size();
        bodies.insert(bodies.end(), formula.Body.begin(), formula.Body.end());
        span.FirstVariable = variables.size();
        span.VariableCount = formula.Variables.size();
        variables.insert(variables.end(), formula.Variables.begin(), formula.Variables.end());
    }
    const std::size_t areaSize = static_cast<std::size_t>(std::max<int>(VarCount, 0)) + 1;
    ConstBase = NumeralBase + NumeralValues.size();
    VarBase[0] = ConstBase + LargestConstIndex + 1;
    VarBase[1] = VarBase[0] + areaSize;
    FrameSize = VarBase[1] + areaSize;
    const std::size_t length = bodies.size() + spans.size() + 1;
    Plain[0].reserve(length);
    Plain[1].reserve(length);
    Checked.reserve(length + spans.size());
    UsedVariables.reserve(variables.size());
    for (int i = 1; i <= VarCount; ++i)
        Append(static_cast<int16_t>(i), spans[static_cast<std::size_t>(i - 1)], bodies, variables);
    const Instruction halt{OpHalt * VariantCount, 0, 0, 0};
    Plain[0].push_back(halt);
    Plain[1].push_back(halt);
    Checked.push_back(halt);
    NumeralSlots = NumeralIndex();
    Stack = {};
}

Operand CompiledProgram::NumeralOperand(float value) {
    return {OperandKind::Numeral, NumeralSlots.Find(value, NumeralValues)};
}

uint32_t CompiledProgram::Place(Operand operand, int area) const {
    switch (operand.Kind) {
    case OperandKind::Result:
        return operand.Index;
    case OperandKind::Numeral:
        return static_cast<uint32_t>(NumeralBase + operand.Index);
    case OperandKind::Constant:
        return static_cast<uint32_t>(ConstBase + operand.Index);
    case OperandKind::Variable:
        return static_cast<uint32_t>(VarBase[area] + operand.Index);
    default:
        return 0;
    }
}

// B of a power or a function is a count or a number, not a place.
Instruction CompiledProgram::Resolve(const Pending& pending, int area) const {
    Instruction instruction{pending.Op * VariantCount + pending.Variant,
                            Place(pending.Target, area), Place(pending.A, area),
                            Place(pending.B, area)};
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

void CompiledProgram::Append(int16_t var, const FormulaSpan& formula,
                             const std::vector<Pending>& bodies,
                             const std::vector<int16_t>& variables) {
    const uint32_t target = static_cast<uint32_t>(var);
    if (formula.Fails) {
        const Instruction fail{OpFail * VariantCount, target, 0, 0};
        Plain[0].push_back(fail);
        Plain[1].push_back(fail);
        Checked.push_back(fail);
        return;
    }
    if (formula.VariableCount > 0) {
        Checked.push_back(Instruction{OpCheck * VariantCount, target,
                                      static_cast<uint32_t>(UsedVariables.size()),
                                      static_cast<uint32_t>(formula.VariableCount)});
        const auto first = variables.begin() + static_cast<std::ptrdiff_t>(formula.FirstVariable);
        UsedVariables.insert(UsedVariables.end(), first,
                             first + static_cast<std::ptrdiff_t>(formula.VariableCount));
    }
    for (std::size_t k = formula.First; k < formula.First + formula.Count; ++k) {
        const Pending& pending = bodies[k];
        for (int area = 0; area < 2; ++area) {
            Instruction instruction = Resolve(pending, area);
            if (pending.Op == OpEnd || pending.Op == OpEndChecked || (pending.Variant & ToEnd))
                instruction.Target = target;
            Plain[area].push_back(instruction);
            if (area == 0)
                Checked.push_back(instruction);
        }
    }
}

bool IsResult(Operand operand) {
    return operand.Kind == OperandKind::Result;
}

bool TakesB(Opcode op) {
    return op <= OpPowChecked;
}

// The operation that makes the formula's value ends it, and a result that the next
// instruction consumes goes through the accumulator. Every stack position holds one live
// value, so the next instruction's operand at the position just written is that result.
void HandOverResults(std::vector<Pending>& body) {
    if (body.size() >= 2 && body.back().Op == OpEndChecked) {
        Pending& last = body[body.size() - 2];
        if (last.Op < OpFinite && IsResult(last.Target) &&
            last.Target.Index == body.back().A.Index) {
            last.Variant |= ToEnd;
            body.pop_back();
        }
    }
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        Pending& producer = body[i];
        Pending& consumer = body[i + 1];
        if (producer.Op >= OpFinite || !IsResult(producer.Target))
            continue;
        const uint32_t position = producer.Target.Index;
        if (IsResult(consumer.A) && consumer.A.Index == position) {
            consumer.Variant |= FromAccumulatorA;
            producer.Variant |= ToAccumulator;
        } else if (TakesB(consumer.Op) && IsResult(consumer.B) && consumer.B.Index == position) {
            consumer.Variant |= FromAccumulatorB;
            producer.Variant |= ToAccumulator;
        }
    }
}

// The formula's items walked as the evaluator walks them, with operands in place of values.
void CompiledProgram::CompileFormula(const CodeList& formula, CompiledFormula& result) {
    result.Clear();
    std::vector<Operand>& stack = Stack;
    stack.clear();
    std::size_t largestConst = 0;
    const auto fail = [&result]() { result.Fails = true; };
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
            largestConst = std::max(largestConst, static_cast<std::size_t>(index));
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
    HandOverResults(result.Body);
    // Only a formula that can succeed asks for its constants: one that always fails must not
    // make a model with fewer constants run the reference.
    LargestConstIndex = std::max(LargestConstIndex, largestConst);
    std::sort(result.Variables.begin(), result.Variables.end());
    result.Variables.erase(std::unique(result.Variables.begin(), result.Variables.end()),
                           result.Variables.end());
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

// 1 / base ^ count: the product must be finite and not 0. Gives the failure.
[[gnu::noinline]] uint32_t PowerNegative(float base, uint32_t count, float& result) {
    const float product = PowerBy(base, count);
    result = Rounded(1.0 / static_cast<double>(product == 0.0f ? 1.0f : product));
    return NotFinite(product) | (product == 0.0f);
}

// base ^ exponent as the evaluator computes it, after the base's own test. Gives the failure.
[[gnu::noinline]] uint32_t Power(float base, float exponent, uint32_t baseFails, float& result) {
    result = 0.0f;
    return baseFails | !RaisePower(base, exponent, result);
}

// What the iterations of one call work on.
struct IterationFrame {
    float* Frame = nullptr;
    uint8_t* Undefined = nullptr;
    const uint8_t* WasUndefined = nullptr;
    const int16_t* UsedVariables = nullptr;
    int32_t NewlyUndefined = 0;
    const std::atomic<bool>* Stop = nullptr; // the model's CallStop
    bool Stopped = false;
};

// The end of a formula: its value goes to the buffer and to the place the next iteration reads,
// or the variable becomes undefined and both keep what they held. True when the call is to
// stop here.
[[gnu::always_inline]] inline bool Finish(const Instruction* pc, float value, float* target,
                                          float* next, uint32_t& failed, bool& anyFailed,
                                          IterationFrame& frame) {
    if (failed) {
        frame.NewlyUndefined += frame.Undefined[pc->Target] == 0;
        frame.Undefined[pc->Target] = 1;
        anyFailed = true;
        failed = 0;
    } else {
        target[pc->Target] = value;
        next[pc->Target] = value;
    }
    return StopAsked(frame.Stop);
}

#if !defined(__GNUC__)
#error "the compiled program is dispatched by computed goto (GCC, Clang)"
#endif

// The operands and the result of an instruction's variant: its place in the frame (0) or the
// accumulator (1); a result may also be the formula's value (2).
#define ZORV_A0 f[pc->A]
#define ZORV_A1 accumulator
#define ZORV_B0 f[pc->B]
#define ZORV_B1 accumulator
#define ZORV_PUT0(value) f[pc->Target] = (value)
#define ZORV_PUT1(value) accumulator = (value)
#define ZORV_PUT2(value)                                                                           \
    do {                                                                                           \
        failed |= NotFinite(value);                                                                \
        if (Finish(pc, value, target, next, failed, anyFailed, frame))                             \
            goto Stopped;                                                                          \
    } while (0)

#define ZORV_NEXT()                                                                                \
    do {                                                                                           \
        ++pc;                                                                                      \
        goto* labels[pc->Op];                                                                      \
    } while (0)

// x and y the operands, z the result.
#define ZORV_BINARY_VARIANT(name, a, b, r, body)                                                   \
    name##_##a##b##r : {                                                                           \
        const float x = ZORV_A##a;                                                                 \
        const float y = ZORV_B##b;                                                                 \
        float z;                                                                                   \
        body;                                                                                      \
        ZORV_PUT##r(z);                                                                            \
        ZORV_NEXT();                                                                               \
    }
#define ZORV_BINARY(name, body)                                                                    \
    ZORV_BINARY_VARIANT(name, 0, 0, 0, body)                                                       \
    ZORV_BINARY_VARIANT(name, 1, 0, 0, body)                                                       \
    ZORV_BINARY_VARIANT(name, 0, 1, 0, body)                                                       \
    ZORV_BINARY_VARIANT(name, 0, 0, 1, body)                                                       \
    ZORV_BINARY_VARIANT(name, 1, 0, 1, body)                                                       \
    ZORV_BINARY_VARIANT(name, 0, 1, 1, body)                                                       \
    ZORV_BINARY_VARIANT(name, 0, 0, 2, body)                                                       \
    ZORV_BINARY_VARIANT(name, 1, 0, 2, body)                                                       \
    ZORV_BINARY_VARIANT(name, 0, 1, 2, body)
#define ZORV_INVALID4 &&Invalid, &&Invalid, &&Invalid, &&Invalid
#define ZORV_BINARY_LABELS(name)                                                                   \
    &&name##_000, &&name##_100, &&name##_010, &&Invalid, &&name##_001, &&name##_101, &&name##_011, \
        &&Invalid, &&name##_002, &&name##_102, &&name##_012, &&Invalid, ZORV_INVALID4

#define ZORV_UNARY_VARIANT(name, a, r, body)                                                       \
    name##_##a##r : {                                                                              \
        const float x = ZORV_A##a;                                                                 \
        float z;                                                                                   \
        body;                                                                                      \
        ZORV_PUT##r(z);                                                                            \
        ZORV_NEXT();                                                                               \
    }
#define ZORV_UNARY(name, body)                                                                     \
    ZORV_UNARY_VARIANT(name, 0, 0, body)                                                           \
    ZORV_UNARY_VARIANT(name, 1, 0, body)                                                           \
    ZORV_UNARY_VARIANT(name, 0, 1, body)                                                           \
    ZORV_UNARY_VARIANT(name, 1, 1, body)                                                           \
    ZORV_UNARY_VARIANT(name, 0, 2, body)                                                           \
    ZORV_UNARY_VARIANT(name, 1, 2, body)
#define ZORV_UNARY_LABELS(name)                                                                    \
    &&name##_00, &&name##_10, &&Invalid, &&Invalid, &&name##_01, &&name##_11, &&Invalid,           \
        &&Invalid, &&name##_02, &&name##_12, &&Invalid, &&Invalid, ZORV_INVALID4

// An instruction that only reads A.
#define ZORV_READER_VARIANT(name, a, body)                                                         \
    name##_##a : {                                                                                 \
        const float x = ZORV_A##a;                                                                 \
        body;                                                                                      \
        ZORV_NEXT();                                                                               \
    }
#define ZORV_READER(name, body)                                                                    \
    ZORV_READER_VARIANT(name, 0, body)                                                             \
    ZORV_READER_VARIANT(name, 1, body)
#define ZORV_READER_LABELS(name)                                                                   \
    &&name##_0, &&name##_1, &&Invalid, &&Invalid, ZORV_INVALID4, ZORV_INVALID4, ZORV_INVALID4
#define ZORV_PLAIN_LABELS(name)                                                                    \
    &&name, &&Invalid, &&Invalid, &&Invalid, ZORV_INVALID4, ZORV_INVALID4, ZORV_INVALID4

// One iteration: every formula of the stream in turn, the values to target and to the area
// next, which the next iteration reads. True when a formula failed, or when the frame's stop
// ended the iteration after a formula (frame.Stopped).
bool RunIteration(const Instruction* pc, float* target, float* next, IterationFrame& frame) {
    static const void* const labels[OpcodeCount * VariantCount] = {
        ZORV_BINARY_LABELS(Add),        ZORV_BINARY_LABELS(Sub),
        ZORV_BINARY_LABELS(Mul),        ZORV_BINARY_LABELS(Div),
        ZORV_BINARY_LABELS(DivChecked), ZORV_BINARY_LABELS(Pow),
        ZORV_BINARY_LABELS(PowChecked), ZORV_UNARY_LABELS(Neg),
        ZORV_UNARY_LABELS(Pos),         ZORV_UNARY_LABELS(Square),
        ZORV_UNARY_LABELS(PowBy),       ZORV_UNARY_LABELS(PowNegative),
        ZORV_UNARY_LABELS(PowZero),     ZORV_UNARY_LABELS(PowZeroChecked),
        ZORV_UNARY_LABELS(Function),    ZORV_UNARY_LABELS(FunctionChecked),
        ZORV_READER_LABELS(Finite),     ZORV_READER_LABELS(End),
        ZORV_READER_LABELS(EndChecked), ZORV_PLAIN_LABELS(Check),
        ZORV_PLAIN_LABELS(Fail),        ZORV_PLAIN_LABELS(Halt),
    };
    float* const f = frame.Frame;
    float accumulator = 0.0f;
    uint32_t failed = 0;
    bool anyFailed = false;
    goto* labels[pc->Op];

    ZORV_BINARY(Add, z = Rounded(static_cast<double>(x) + y))
    ZORV_BINARY(Sub, z = Rounded(static_cast<double>(x) - y))
    ZORV_BINARY(Mul, z = Rounded(static_cast<double>(x) * y))
    ZORV_BINARY(Div, {
        failed |= y == 0.0f;
        z = Rounded(x / static_cast<double>(y == 0.0f ? 1.0f : y));
    })
    ZORV_BINARY(DivChecked, {
        failed |= (y == 0.0f) | NotFinite(y);
        z = Rounded(x / static_cast<double>(y == 0.0f ? 1.0f : y));
    })
    ZORV_BINARY(Pow, failed |= Power(x, y, std::isnan(x), z))
    ZORV_BINARY(PowChecked, failed |= Power(x, y, NotFinite(x), z))
    ZORV_UNARY(Neg, z = -x)
    ZORV_UNARY(Pos, z = x)
    ZORV_UNARY(Square, z = Rounded(static_cast<double>(x) * x))
    ZORV_UNARY(PowBy, z = PowerBy(x, pc->B))
    ZORV_UNARY(PowNegative, failed |= PowerNegative(x, pc->B, z))
    ZORV_UNARY(PowZero, {
        failed |= std::isnan(x);
        z = 1.0f;
    })
    ZORV_UNARY(PowZeroChecked, {
        failed |= NotFinite(x);
        z = 1.0f;
    })
    ZORV_UNARY(Function, {
        z = FunctionValues[pc->B](x);
        failed |= std::isnan(x) | NotFinite(z);
    })
    ZORV_UNARY(FunctionChecked, {
        z = FunctionValues[pc->B](x);
        failed |= NotFinite(x) | NotFinite(z);
    })
    ZORV_READER(Finite, failed |= NotFinite(x))
    ZORV_READER(EndChecked, {
        failed |= NotFinite(x);
        if (Finish(pc, x, target, next, failed, anyFailed, frame))
            goto Stopped;
    })
    ZORV_READER(End, {
        if (Finish(pc, x, target, next, failed, anyFailed, frame))
            goto Stopped;
    })
Check : {
    const int16_t* used = frame.UsedVariables + pc->A;
    for (uint32_t j = 0; j < pc->B; ++j)
        failed |= frame.WasUndefined[used[j]] != 0;
    ZORV_NEXT();
}
Fail : {
    frame.NewlyUndefined += frame.Undefined[pc->Target] == 0;
    frame.Undefined[pc->Target] = 1;
    anyFailed = true;
    ZORV_NEXT();
}
Invalid:
Halt:
    return anyFailed;
Stopped:
    frame.Stopped = true;
    return true;
}

#undef ZORV_A0
#undef ZORV_A1
#undef ZORV_B0
#undef ZORV_B1
#undef ZORV_PUT0
#undef ZORV_PUT1
#undef ZORV_PUT2
#undef ZORV_INVALID4
#undef ZORV_NEXT
#undef ZORV_BINARY_VARIANT
#undef ZORV_BINARY
#undef ZORV_BINARY_LABELS
#undef ZORV_UNARY_VARIANT
#undef ZORV_UNARY
#undef ZORV_UNARY_LABELS
#undef ZORV_READER_VARIANT
#undef ZORV_READER
#undef ZORV_READER_LABELS
#undef ZORV_PLAIN_LABELS

void CompiledProgram::Step(FormulaSystem& model) const {
    if (!Fits(model)) {
        model.ReferenceStep();
        return;
    }
    const std::size_t n = static_cast<std::size_t>(VarCount);
    CopyEntries(model.Values.data(), n + 1, model.PrevValues.data());
    CopyEntries(model.Undefined.data(), n + 1, model.PrevUndefined.data());
    int32_t undefinedBefore = 0;
    for (std::size_t i = 1; i <= n; ++i)
        undefinedBefore += model.Undefined[i] != 0;
    float* const f = model.ProgramScratch.data();
    CopyEntries(NumeralValues.data(), NumeralValues.size(), f + NumeralBase);
    if (LargestConstIndex > 0)
        CopyEntries(model.ConstValues.data() + 1, LargestConstIndex, f + ConstBase + 1);
    // The first iteration reads area 0; each writes the area the next one reads.
    CopyEntries(model.PrevValues.data() + 1, n, f + VarBase[0] + 1);
    IterationFrame frame;
    frame.Frame = f;
    frame.Undefined = model.Undefined.data();
    frame.WasUndefined = model.PrevUndefined.data();
    frame.UsedVariables = UsedVariables.data();
    frame.Stop = model.CallStop;
    model.BufferCount = 0;
    bool stop = false;
    while (!stop && model.BufferCount < StepBufferCount) {
        const std::size_t k = static_cast<std::size_t>(++model.BufferCount);
        // The step counter grows before any formula of the iteration reads it.
        model.StepCounter = FormulaSystem::StepsAfter(model.StepCounter, 1);
        f[0] = static_cast<float>(model.StepCounter);
        // Once a variable is undefined the call makes one iteration, which tests the flags: a
        // flag set in an earlier call ends the call as one set now does.
        const Instruction* stream =
            undefinedBefore > 0 ? Checked.data() : Plain[(k - 1) % 2].data();
        float* next = f + VarBase[undefinedBefore > 0 ? 1 : k % 2];
        stop = RunIteration(stream, model.Buffers[k].data(), next, frame) || undefinedBefore > 0;
    }
    if (frame.Stopped) {
        model.BufferCount = 0;
        return;
    }
    CopyEntries(model.Buffers[static_cast<std::size_t>(model.BufferCount)].data(), n + 1,
                model.Values.data());
    model.LastCallTally = FormulaSystem::CallTally{true, undefinedBefore + frame.NewlyUndefined,
                                                   frame.NewlyUndefined > 0};
}

} // namespace

std::unique_ptr<StepProgram> MakeCompiledProgram(const FormulaSystem& model) {
    return std::make_unique<CompiledProgram>(model);
}

} // namespace zorv
