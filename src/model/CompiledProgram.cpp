#include "model/CompiledProgram.h"

#include "model/CopyEntries.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"
#include "model/PowerRule.h"
#include "model/ProgramCompiler.h"
#include "model/StopAsked.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace zorv {

namespace {

using namespace compiled;

// The interpreter of the program.
class CompiledProgram final : public StepProgram {
public:
    explicit CompiledProgram(const FormulaSystem& model) : Code(CompileProgram(model)) {}
    void Step(FormulaSystem& model) const override;
    std::size_t ScratchSize() const override { return Code.FrameSize; }

private:
    bool Fits(const FormulaSystem& model) const;

    ProgramCode Code;
};

bool CompiledProgram::Fits(const FormulaSystem& model) const {
    return model.VarCount == Code.VarCount && model.Formulas.size() == Code.FormulaCount &&
           (Code.LargestConstIndex == 0 || model.ConstValues.size() > Code.LargestConstIndex) &&
           model.ProgramScratch.size() >= Code.FrameSize;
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
        z = Functions[pc->B].Value(x);
        failed |= std::isnan(x) | NotFinite(z);
    })
    ZORV_UNARY(FunctionChecked, {
        z = Functions[pc->B].Value(x);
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
    const std::size_t n = static_cast<std::size_t>(Code.VarCount);
    CopyEntries(model.Values.data(), n + 1, model.PrevValues.data());
    CopyEntries(model.Undefined.data(), n + 1, model.PrevUndefined.data());
    int32_t undefinedBefore = 0;
    for (std::size_t i = 1; i <= n; ++i)
        undefinedBefore += model.Undefined[i] != 0;
    float* const f = model.ProgramScratch.data();
    CopyEntries(Code.NumeralValues.data(), Code.NumeralValues.size(), f + Code.NumeralBase);
    if (Code.LargestConstIndex > 0)
        CopyEntries(model.ConstValues.data() + 1, Code.LargestConstIndex, f + Code.ConstBase + 1);
    // The first iteration reads area 0; each writes the area the next one reads.
    CopyEntries(model.PrevValues.data() + 1, n, f + Code.VarBase[0] + 1);
    IterationFrame frame;
    frame.Frame = f;
    frame.Undefined = model.Undefined.data();
    frame.WasUndefined = model.PrevUndefined.data();
    frame.UsedVariables = Code.UsedVariables.data();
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
            undefinedBefore > 0 ? Code.Checked.data() : Code.Plain[(k - 1) % 2].data();
        float* next = f + Code.VarBase[undefinedBefore > 0 ? 1 : k % 2];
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
