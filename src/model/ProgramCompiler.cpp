#include "model/ProgramCompiler.h"

#include "model/CodeList.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"
#include "model/PowerRule.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zorv::compiled {

namespace {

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
    uint32_t Find(double value, std::vector<double>& values) {
        if (2 * (values.size() + 1) > Slots.size())
            Grow(values);
        const uint64_t bits = std::bit_cast<uint64_t>(value);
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
        uint64_t Bits = 0;
        uint32_t Index = 0;
    };
    std::size_t Home(uint64_t bits) const {
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> 40) & (Slots.size() - 1);
    }
    void Grow(const std::vector<double>& values) {
        Slots.assign(std::max<std::size_t>(16, 2 * Slots.size()), Slot{});
        for (uint32_t index = 0; index < values.size(); ++index) {
            const uint64_t bits = std::bit_cast<uint64_t>(values[index]);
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

// Makes the program of one model: every formula compiled against a stack of operands, then
// every instruction resolved to the places of the frame.
class ProgramCompiler {
public:
    explicit ProgramCompiler(const FormulaSystem& model);
    ProgramCode Code;

private:
    // Into result, which is cleared first.
    // numerals: the formula's double-precision numerals, none in single precision.
    void CompileFormula(const CodeList& formula, const std::vector<double>* numerals,
                        CompiledFormula& result);
    Operand NumeralOperand(double value);
    uint32_t Place(Operand operand, int area) const;
    Instruction Resolve(const Pending& pending, int area) const;
    void Append(int16_t var, const FormulaSpan& span, const std::vector<Pending>& bodies,
                const std::vector<int16_t>& variables);

    NumeralIndex NumeralSlots;
    std::vector<Operand> Stack;
};

ProgramCompiler::ProgramCompiler(const FormulaSystem& model) {
    Code.VarCount = model.VarCount;
    Code.FormulaCount = model.Formulas.size();
    // Every formula's instructions one after the other, resolved once the places are known.
    std::vector<FormulaSpan> spans(static_cast<std::size_t>(std::max<int>(Code.VarCount, 0)));
    std::vector<Pending> bodies;
    std::vector<int16_t> variables;
    CompiledFormula formula;
    for (int i = 1; i <= Code.VarCount; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        if (slot >= model.Formulas.size())
            continue;
        const bool hasNumerals = model.IsDouble() && slot < model.Numerals.size();
        CompileFormula(model.Formulas[slot], hasNumerals ? &model.Numerals[slot] : nullptr,
                       formula);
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
    const std::size_t areaSize = static_cast<std::size_t>(std::max<int>(Code.VarCount, 0)) + 1;
    Code.ConstBase = Code.NumeralBase + Code.NumeralValues.size();
    Code.VarBase[0] = Code.ConstBase + Code.LargestConstIndex + 1;
    Code.VarBase[1] = Code.VarBase[0] + areaSize;
    Code.FrameSize = Code.VarBase[1] + areaSize;
    const std::size_t length = bodies.size() + spans.size() + 1;
    Code.Plain[0].reserve(length);
    Code.Plain[1].reserve(length);
    Code.Checked.reserve(length + spans.size());
    Code.UsedVariables.reserve(variables.size());
    for (int i = 1; i <= Code.VarCount; ++i)
        Append(static_cast<int16_t>(i), spans[static_cast<std::size_t>(i - 1)], bodies, variables);
    const Instruction halt{OpHalt * VariantCount, 0, 0, 0};
    Code.Plain[0].push_back(halt);
    Code.Plain[1].push_back(halt);
    Code.Checked.push_back(halt);
}

Operand ProgramCompiler::NumeralOperand(double value) {
    return {OperandKind::Numeral, NumeralSlots.Find(value, Code.NumeralValues)};
}

uint32_t ProgramCompiler::Place(Operand operand, int area) const {
    switch (operand.Kind) {
    case OperandKind::Result:
        return operand.Index;
    case OperandKind::Numeral:
        return static_cast<uint32_t>(Code.NumeralBase + operand.Index);
    case OperandKind::Constant:
        return static_cast<uint32_t>(Code.ConstBase + operand.Index);
    case OperandKind::Variable:
        return static_cast<uint32_t>(Code.VarBase[area] + operand.Index);
    default:
        return 0;
    }
}

// B of a power or a function is a count or a number, not a place.
Instruction ProgramCompiler::Resolve(const Pending& pending, int area) const {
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

void ProgramCompiler::Append(int16_t var, const FormulaSpan& formula,
                             const std::vector<Pending>& bodies,
                             const std::vector<int16_t>& variables) {
    const uint32_t target = static_cast<uint32_t>(var);
    if (formula.Fails) {
        const Instruction fail{OpFail * VariantCount, target, 0, 0};
        Code.Plain[0].push_back(fail);
        Code.Plain[1].push_back(fail);
        Code.Checked.push_back(fail);
        return;
    }
    if (formula.VariableCount > 0) {
        Code.Checked.push_back(Instruction{OpCheck * VariantCount, target,
                                           static_cast<uint32_t>(Code.UsedVariables.size()),
                                           static_cast<uint32_t>(formula.VariableCount)});
        const auto first = variables.begin() + static_cast<std::ptrdiff_t>(formula.FirstVariable);
        Code.UsedVariables.insert(Code.UsedVariables.end(), first,
                                  first + static_cast<std::ptrdiff_t>(formula.VariableCount));
    }
    for (std::size_t k = formula.First; k < formula.First + formula.Count; ++k) {
        const Pending& pending = bodies[k];
        for (int area = 0; area < 2; ++area) {
            Instruction instruction = Resolve(pending, area);
            if (pending.Op == OpEnd || pending.Op == OpEndChecked || (pending.Variant & ToEnd))
                instruction.Target = target;
            Code.Plain[area].push_back(instruction);
            if (area == 0)
                Code.Checked.push_back(instruction);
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
void ProgramCompiler::CompileFormula(const CodeList& formula, const std::vector<double>* numerals,
                                     CompiledFormula& result) {
    result.Clear();
    std::size_t numeral = 0;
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
        case 'r': {
            // As the double evaluator reads a real item.
            const double value = numerals != nullptr && numeral < numerals->size()
                                     ? (*numerals)[numeral]
                                     : static_cast<double>(item.Real());
            ++numeral;
            if (!pushOperand(NumeralOperand(value)))
                return fail();
            break;
        }
        case 'c': {
            const int16_t index = item.Index();
            if (index < 1 || !pushOperand({OperandKind::Constant, static_cast<uint32_t>(index)}))
                return fail();
            largestConst = std::max(largestConst, static_cast<std::size_t>(index));
            break;
        }
        case 'v': {
            const int16_t index = item.Index();
            if (index < 1 || index > Code.VarCount ||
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
                const std::optional<int> power = RoundedExponent(Code.NumeralValues[right.Index]);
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
    Code.LargestConstIndex = std::max(Code.LargestConstIndex, largestConst);
    std::sort(result.Variables.begin(), result.Variables.end());
    result.Variables.erase(std::unique(result.Variables.begin(), result.Variables.end()),
                           result.Variables.end());
}

} // namespace

ProgramCode CompileProgram(const FormulaSystem& model) {
    return std::move(ProgramCompiler(model).Code);
}

} // namespace zorv::compiled
