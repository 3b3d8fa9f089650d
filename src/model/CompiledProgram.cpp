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

enum Opcode : uint16_t {
    OpAdd,      // Target = A + B
    OpSub,      // Target = A - B
    OpMul,      // Target = A * B
    OpDiv,      // Target = A / B
    OpNeg,      // Target = -A
    OpPos,      // Target = +A
    OpPow,      // Target = A ^ B
    OpPowBy,    // Target = A ^ Extra, the exponent a numeral already rounded
    OpFunction, // Target = function number Extra of A
    OpCheck,    // the formula of variable Target fails when a variable it names was undefined
                // at the call's start: UsedVariables[Extra .. Extra + A.Index)
    OpEnd,      // variable Target's value is A, or it becomes undefined when the flag is set
    OpFail,     // variable Target becomes undefined: its formula cannot succeed
    OpHalt,     // the iteration is complete
};

enum OperandBase : uint16_t {
    Temporaries = 0, // slot 0: the step as a float
    Source = 1,      // the values the iteration reads
    Constants = 2,
    Numerals = 3, // and on: the numerals in pages of 65536
};
constexpr std::size_t NumeralPageSize = 65536;
constexpr std::size_t NumeralPages = 64;
constexpr std::size_t BaseCount = Numerals + NumeralPages;

struct Operand {
    uint16_t Base = Temporaries;
    uint16_t Index = 0;
};

struct Instruction {
    Opcode Op = OpHalt;
    uint16_t Target = 0;
    Operand A;
    Operand B;
    int32_t Extra = 0;
};

// What one formula compiles to; Fails when its shape makes it fail on every call.
struct CompiledFormula {
    bool Fails = false;
    std::vector<Instruction> Body;
    std::vector<int16_t> Variables; // named by 'v' items, each once
};

class CompiledProgram final : public StepProgram {
public:
    explicit CompiledProgram(const FormulaSystem& model);
    void Step(FormulaSystem& model) const override;
    // More distinct numerals than the operands can name.
    bool TooLarge() const { return NumeralValues.size() > NumeralPageSize * NumeralPages; }

private:
    bool Fits(const FormulaSystem& model) const;
    CompiledFormula CompileFormula(const CodeList& formula);
    Operand NumeralOperand(float value);
    void Append(int16_t var, const CompiledFormula& formula);

    int16_t VarCount;
    std::size_t FormulaCount;
    std::size_t LargestConstIndex = 0;
    std::vector<float> NumeralValues;
    std::unordered_map<uint32_t, std::size_t> NumeralSlots; // by bit pattern; only while made
    std::vector<int16_t> UsedVariables;
    // The same program twice: without and with the test of undefined variables.
    std::vector<Instruction> Plain;
    std::vector<Instruction> Checked;
};

CompiledProgram::CompiledProgram(const FormulaSystem& model)
    : VarCount(model.VarCount), FormulaCount(model.Formulas.size()) {
    for (int i = 1; i <= VarCount; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        CompiledFormula formula;
        formula.Fails = true;
        if (slot < model.Formulas.size())
            formula = CompileFormula(model.Formulas[slot]);
        Append(static_cast<int16_t>(i), formula);
    }
    Plain.push_back(Instruction{});
    Checked.push_back(Instruction{});
    NumeralSlots.clear();
}

Operand CompiledProgram::NumeralOperand(float value) {
    const auto [place, added] =
        NumeralSlots.try_emplace(std::bit_cast<uint32_t>(value), NumeralValues.size());
    if (added)
        NumeralValues.push_back(value);
    const std::size_t index = place->second;
    return {static_cast<uint16_t>(Numerals + index / NumeralPageSize),
            static_cast<uint16_t>(index % NumeralPageSize)};
}

float NumeralValue(const std::vector<float>& numerals, Operand operand) {
    return numerals[(operand.Base - Numerals) * NumeralPageSize + operand.Index];
}

void CompiledProgram::Append(int16_t var, const CompiledFormula& formula) {
    const uint16_t target = static_cast<uint16_t>(var);
    if (formula.Fails) {
        const Instruction fail{OpFail, target, {}, {}, 0};
        Plain.push_back(fail);
        Checked.push_back(fail);
        return;
    }
    if (!formula.Variables.empty()) {
        Instruction check{OpCheck, target, {}, {}, static_cast<int32_t>(UsedVariables.size())};
        check.A.Index = static_cast<uint16_t>(formula.Variables.size());
        Checked.push_back(check);
        UsedVariables.insert(UsedVariables.end(), formula.Variables.begin(),
                             formula.Variables.end());
    }
    for (Instruction instruction : formula.Body) {
        if (instruction.Op == OpEnd)
            instruction.Target = target;
        Plain.push_back(instruction);
        Checked.push_back(instruction);
    }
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
    // The result of an operation takes the slot of its stack position.
    const auto emit = [&stack, &result](Opcode op, Operand a, Operand b, int32_t extra) {
        const uint16_t slot = static_cast<uint16_t>(stack.size() + 1);
        result.Body.push_back(Instruction{op, slot, a, b, extra});
        stack.push_back(Operand{Temporaries, slot});
    };
    for (const CodeItem& item : formula) {
        switch (item.Kind) {
        case 'r':
            if (!pushOperand(NumeralOperand(item.Real())))
                return fail();
            break;
        case 'c': {
            const int16_t index = item.Index();
            if (index < 1 || !pushOperand({Constants, static_cast<uint16_t>(index)}))
                return fail();
            LargestConstIndex = std::max(LargestConstIndex, static_cast<std::size_t>(index));
            break;
        }
        case 'v': {
            const int16_t index = item.Index();
            if (index < 1 || index > VarCount ||
                !pushOperand({Source, static_cast<uint16_t>(index)}))
                return fail();
            result.Variables.push_back(index);
            break;
        }
        case 't':
            if (!pushOperand({Temporaries, 0}))
                return fail();
            break;
        case 'o': {
            if (item.Arity != 1 && item.Arity != 2)
                return fail();
            if (item.Arity > static_cast<int>(stack.size()))
                return fail();
            const Operand right = stack.back();
            stack.pop_back();
            const char op = item.Operator();
            if (item.Arity == 1) {
                if (op != '+' && op != '-')
                    return fail();
                emit(op == '+' ? OpPos : OpNeg, right, {}, 0);
                break;
            }
            const Operand left = stack.back();
            stack.pop_back();
            switch (op) {
            case '+':
                emit(OpAdd, left, right, 0);
                break;
            case '-':
                emit(OpSub, left, right, 0);
                break;
            case '*':
                emit(OpMul, left, right, 0);
                break;
            case '/':
                emit(OpDiv, left, right, 0);
                break;
            case '^':
                if (right.Base >= Numerals) {
                    const std::optional<int> power =
                        RoundedExponent(NumeralValue(NumeralValues, right));
                    if (!power)
                        return fail();
                    emit(OpPowBy, left, {}, *power);
                } else {
                    emit(OpPow, left, right, 0);
                }
                break;
            default:
                return fail();
            }
            break;
        }
        case 'f': {
            const int16_t number = item.Index();
            if (item.Arity != 1 || stack.empty() || number < 1 || number > FunctionCount)
                return fail();
            const Operand argument = stack.back();
            stack.pop_back();
            emit(OpFunction, argument, {}, number);
            break;
        }
        default:
            return fail();
        }
    }
    // The topmost entry is the value; entries below it are discarded.
    if (stack.empty())
        return fail();
    result.Body.push_back(Instruction{OpEnd, 0, stack.back(), {}, 0});
    std::sort(result.Variables.begin(), result.Variables.end());
    result.Variables.erase(std::unique(result.Variables.begin(), result.Variables.end()),
                           result.Variables.end());
    return result;
}

bool CompiledProgram::Fits(const FormulaSystem& model) const {
    return model.VarCount == VarCount && model.Formulas.size() == FormulaCount &&
           (LargestConstIndex == 0 || model.ConstValues.size() > LargestConstIndex);
}

inline float Rounded(double value) {
    return static_cast<float>(value);
}

inline bool NotFinite(float value) {
    return !std::isfinite(value);
}

// Failure tests joined without branches: "|" of two flags, not "||" of two booleans.
inline uint32_t Flag(bool failed) {
    return static_cast<uint32_t>(failed);
}

// base ^ power by `power` rounded products. A positive power's products need only the last
// tested: once a product is infinite every later one is too (the base is not 0 then).
[[gnu::noinline]] float PowerBy(float base, int power, uint32_t& failed) {
    const int count = std::abs(power);
    float product = 1.0f;
    for (int i = 0; i < count; ++i)
        product = Rounded(static_cast<double>(product) * base);
    failed |= Flag(std::isnan(base)) | Flag(NotFinite(product));
    if (power >= 0)
        return product;
    failed |= product == 0.0f;
    const float result = Rounded(1.0 / static_cast<double>(product == 0.0f ? 1.0f : product));
    failed |= NotFinite(result);
    return result;
}

[[gnu::noinline]] float Power(float base, float exponent, uint32_t& failed) {
    float result = 0.0f;
    failed |= Flag(std::isnan(base)) | Flag(!RaisePower(base, exponent, result));
    return result;
}

struct IterationFrame {
    const float* Bases[BaseCount]; // only those the program names are set
    float* Temps = nullptr;
    float* Target = nullptr;
    uint8_t* Undefined = nullptr;
    const uint8_t* WasUndefined = nullptr;
    const int16_t* UsedVariables = nullptr;
    int32_t NewlyUndefined = 0;
};

// One iteration: every formula of the stream in turn. True when a formula failed.
bool RunIteration(const Instruction* pc, IterationFrame& frame) {
    const float* const* bases = frame.Bases;
    float* temps = frame.Temps;
    uint32_t failed = 0;
    bool anyFailed = false;
#define ZORV_READ(operand) bases[(operand).Base][(operand).Index]
#if ZORV_COMPUTED_GOTO
    static const void* const labels[] = {&&Add,   &&Sub,  &&Mul,   &&Div, &&Neg,  &&Pos, &&Pow,
                                         &&PowBy, &&Call, &&Check, &&End, &&Fail, &&Halt};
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
        const float r = Rounded(static_cast<double>(ZORV_READ(pc->A)) + ZORV_READ(pc->B));
        temps[pc->Target] = r;
        failed |= NotFinite(r);
        ZORV_NEXT();
    }
    ZORV_CASE(Sub, OpSub) {
        const float r = Rounded(static_cast<double>(ZORV_READ(pc->A)) - ZORV_READ(pc->B));
        temps[pc->Target] = r;
        failed |= NotFinite(r);
        ZORV_NEXT();
    }
    ZORV_CASE(Mul, OpMul) {
        const float r = Rounded(static_cast<double>(ZORV_READ(pc->A)) * ZORV_READ(pc->B));
        temps[pc->Target] = r;
        failed |= NotFinite(r);
        ZORV_NEXT();
    }
    ZORV_CASE(Div, OpDiv) {
        const double divisor = ZORV_READ(pc->B);
        failed |= divisor == 0.0;
        const float r =
            Rounded(static_cast<double>(ZORV_READ(pc->A)) / (divisor == 0.0 ? 1.0 : divisor));
        temps[pc->Target] = r;
        failed |= NotFinite(r);
        ZORV_NEXT();
    }
    ZORV_CASE(Neg, OpNeg) {
        const float r = Rounded(-static_cast<double>(ZORV_READ(pc->A)));
        temps[pc->Target] = r;
        failed |= NotFinite(r);
        ZORV_NEXT();
    }
    ZORV_CASE(Pos, OpPos) {
        const float r = ZORV_READ(pc->A);
        temps[pc->Target] = r;
        failed |= NotFinite(r);
        ZORV_NEXT();
    }
    ZORV_CASE(Pow, OpPow) {
        temps[pc->Target] = Power(ZORV_READ(pc->A), ZORV_READ(pc->B), failed);
        ZORV_NEXT();
    }
    ZORV_CASE(PowBy, OpPowBy) {
        const float base = ZORV_READ(pc->A);
        if (pc->Extra == 2) {
            const float r = Rounded(static_cast<double>(base) * base);
            temps[pc->Target] = r;
            failed |= NotFinite(r);
        } else {
            temps[pc->Target] = PowerBy(base, pc->Extra, failed);
        }
        ZORV_NEXT();
    }
    ZORV_CASE(Call, OpFunction) {
        const float x = ZORV_READ(pc->A);
        const float r = FunctionValues[static_cast<std::size_t>(pc->Extra)](x);
        temps[pc->Target] = r;
        failed |= Flag(std::isnan(x)) | Flag(NotFinite(r));
        ZORV_NEXT();
    }
    ZORV_CASE(Check, OpCheck) {
        const int16_t* used = frame.UsedVariables + pc->Extra;
        for (int j = 0; j < pc->A.Index; ++j)
            failed |= frame.WasUndefined[used[j]] != 0;
        ZORV_NEXT();
    }
    ZORV_CASE(End, OpEnd) {
        if (failed) {
            frame.NewlyUndefined += frame.Undefined[pc->Target] == 0;
            frame.Undefined[pc->Target] = 1;
            anyFailed = true;
            failed = 0;
        } else {
            frame.Target[pc->Target] = ZORV_READ(pc->A);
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
#undef ZORV_READ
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
    float temps[StackCapacity + 1];
    IterationFrame frame;
    frame.Bases[Temporaries] = temps;
    frame.Bases[Constants] = model.ConstValues.data();
    for (std::size_t page = 0; page * NumeralPageSize < NumeralValues.size(); ++page)
        frame.Bases[Numerals + page] = NumeralValues.data() + page * NumeralPageSize;
    frame.Temps = temps;
    frame.Undefined = model.Undefined.data();
    frame.WasUndefined = model.PrevUndefined.data();
    frame.UsedVariables = UsedVariables.data();
    model.BufferCount = 0;
    bool stop = false;
    while (!stop && model.BufferCount < StepBufferCount) {
        const std::size_t k = static_cast<std::size_t>(++model.BufferCount);
        model.StepCounter = FormulaSystem::StepsAfter(model.StepCounter, 1);
        frame.Bases[Source] = (k == 1 ? model.PrevValues : model.Buffers[k - 1]).data();
        frame.Target = model.Buffers[k].data();
        temps[0] = static_cast<float>(model.StepCounter);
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
    auto program = std::make_unique<CompiledProgram>(model);
    if (program->TooLarge())
        return nullptr;
    return program;
}

} // namespace zorv
