/*
 * Runs a model's formulas as a stream of instructions, in float or in double. The constructor
 * compiles the model once; each Step call then lays out a frame in the model's scratch array (step
 * counter, numerals, constants, two areas of variables) and runs the stream over it for up to
 * StepBufferCount iterations. RunIteration jumps from instruction to instruction, and Finish
 * closes a formula by storing its value or marking its variable undefined. What changes during a
 * call lies in the model, not in the program. A model that does not fit the code goes to
 * ReferenceStep instead.
 */
#include "model/CompiledProgram.h"

#include "model/CopyEntries.h"
#include "model/FlagCount.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"
#include "model/PowerRule.h"
#include "model/ProgramCompiler.h"
#include "model/StopAsked.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace zorv {

namespace {

using namespace compiled;

// The model's state in the precision Real: its float arrays, or its double ones.
template <typename Real> struct StateOf;
// Both specialisations offer the same names, so the code below is written once and the choice of
// arrays is made at compile time.
template <> struct StateOf<float> {
    static std::vector<float>& Values(FormulaSystem& m) { return m.Values; }
    static std::vector<float>& PrevValues(FormulaSystem& m) { return m.PrevValues; }
    static const std::vector<float>& ConstValues(const FormulaSystem& m) { return m.ConstValues; }
    static std::vector<float>& Buffer(FormulaSystem& m, std::size_t k) { return m.Buffers[k]; }
    static std::vector<float>& Scratch(FormulaSystem& m) { return m.ProgramScratch; }
    static std::size_t ScratchSize(const FormulaSystem& m) { return m.ProgramScratch.size(); }
};
template <> struct StateOf<double> {
    static std::vector<double>& Values(FormulaSystem& m) { return m.DoubleValues; }
    static std::vector<double>& PrevValues(FormulaSystem& m) { return m.DoublePrevValues; }
    static const std::vector<double>& ConstValues(const FormulaSystem& m) {
        return m.DoubleConstValues;
    }
    static std::vector<double>& Buffer(FormulaSystem& m, std::size_t k) {
        return m.DoubleBuffers[k];
    }
    static std::vector<double>& Scratch(FormulaSystem& m) { return m.DoubleProgramScratch; }
    static std::size_t ScratchSize(const FormulaSystem& m) { return m.DoubleProgramScratch.size(); }
};

// The interpreter of the program, in the precision Real: every result rounded to Real.
template <typename Real> class CompiledProgram final : public StepProgram {
public:
    explicit CompiledProgram(const FormulaSystem& model) : Code(CompileProgram(model)) {
        Numerals.assign(Code.NumeralValues.begin(), Code.NumeralValues.end());
    }
    void Step(FormulaSystem& model) const override;
    std::size_t ScratchSize() const override { return Code.FrameSize; }
    bool UsesDoubleScratch() const override { return std::is_same_v<Real, double>; }

private:
    bool Fits(const FormulaSystem& model) const;

    ProgramCode Code;
    std::vector<Real> Numerals; // the numerals in the frame's precision
};

// Guards the unchecked indexing in Step and RunIteration, whose places are right only for the same
// counts, the same precision and a scratch array of at least FrameSize entries. Constants are
// numbered from 1, so their array must be larger than the largest index: index 5 needs 6 entries.
// Index 0 means that no constant is used.
template <typename Real> bool CompiledProgram<Real>::Fits(const FormulaSystem& model) const {
    return model.VarCount == Code.VarCount && model.Formulas.size() == Code.FormulaCount &&
           model.IsDouble() == std::is_same_v<Real, double> &&
           (Code.LargestConstIndex == 0 ||
            StateOf<Real>::ConstValues(model).size() > Code.LargestConstIndex) &&
           StateOf<Real>::ScratchSize(model) >= Code.FrameSize;
}

// The result of an operation computed in double, rounded to Real.
template <typename Real> inline Real Rounded(double value) {
    // Two floats multiply exactly in double (24 + 24 bits fit in 53), so a float product is
    // rounded once. One too large for float, such as 1e30 * 1e30, becomes infinity here and is
    // left to a later test.
    return static_cast<Real>(value);
}

// An integer 0 or 1, so that callers can gather failures with | and without branches.
template <typename Real> inline uint32_t NotFinite(Real value) {
    return !std::isfinite(value);
}

// base ^ count by rounded products. Nothing is tested: a product that is not finite stays so,
// and fails where the value is tested.
template <typename Real> [[gnu::noinline]] Real PowerBy(Real base, uint32_t count) {
    // Count 0 gives 1; base 2 with count 3 passes through 2, 4 and 8. Each product is rounded, so
    // the last bits may differ from those of a library pow.
    Real product = 1;
    for (uint32_t i = 0; i < count; ++i)
        product = Rounded<Real>(static_cast<double>(product) * base);
    return product;
}

// 1 / base ^ count: the product must be finite and not 0. Gives the failure.
template <typename Real>
[[gnu::noinline]] uint32_t PowerNegative(Real base, uint32_t count, Real& result) {
    // An infinite product would give 1 / infinity = 0, a finite value that the test at the
    // formula's end would accept, so the product itself is tested. A product of 0 is replaced by 1
    // only to keep the division defined. Base 2 with count 3 gives 0.125; base 0 gives 1 and a
    // failure.
    const Real product = PowerBy(base, count);
    result = Rounded<Real>(1.0 / static_cast<double>(product == Real(0) ? Real(1) : product));
    return NotFinite(product) | (product == Real(0));
}

// base ^ exponent as the evaluator computes it, after the base's own test. Gives the failure.
template <typename Real>
[[gnu::noinline]] uint32_t Power(Real base, Real exponent, uint32_t baseFails, Real& result) {
    // Set first, so that the result starts from a defined value. The single | evaluates both
    // sides: RaisePower runs even when the base has failed.
    result = 0;
    return baseFails | !RaisePower(base, exponent, result);
}

// The function's value through the table, as every engine calls it.
inline float FunctionValue(uint32_t number, float x) {
    return Functions[number].Value(x);
}
inline double FunctionValue(uint32_t number, double x) {
    return Functions[number].DoubleValue(x);
}

// What the iterations of one call work on.
template <typename Real> struct IterationFrame {
    Real* Frame = nullptr;
    uint8_t* Undefined = nullptr;
    // The flags as they stood when the call began. Check reads these, so a variable lost during an
    // iteration does not fail later formulas of the same one.
    const uint8_t* WasUndefined = nullptr;
    const int16_t* UsedVariables = nullptr;
    int32_t NewlyUndefined = 0;
    const std::atomic<bool>* Stop = nullptr; // the model's CallStop
    bool Stopped = false;
};

// The end of a formula: its value goes to the buffer and to the place the next iteration reads,
// or the variable becomes undefined and both keep what they held. True when the call is to
// stop here.
template <typename Real>
[[gnu::always_inline]] inline bool Finish(const Instruction* pc, Real value, Real* target,
                                          Real* next, uint32_t& failed, bool& anyFailed,
                                          IterationFrame<Real>& frame) {
    // failed must go back to 0 here, or the next formula would fail too. The flag is read before
    // it is set, so a variable already undefined is not counted again.
    if (failed) {
        frame.NewlyUndefined += frame.Undefined[pc->Target] == 0;
        frame.Undefined[pc->Target] = 1;
        anyFailed = true;
        failed = 0;
    } else {
        // At a formula's end Target is the variable's number, an index into both arrays; in a
        // result of kind 0 it is a place in the frame.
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
// An infinity or NaN from a sum or product carries on through further sums and products, so one
// test of the final value finds it. Operations that could hide one set failed themselves.
#define ZORV_PUT2(value)                                                                           \
    do {                                                                                           \
        failed |= NotFinite(value);                                                                \
        if (Finish(pc, value, target, next, failed, anyFailed, frame))                             \
            goto Stopped;                                                                          \
    } while (0)

// Each body ends with its own jump; there is no loop head and no bounds test, so a stream has to
// end with Halt.
#define ZORV_NEXT()                                                                                \
    do {                                                                                           \
        ++pc;                                                                                      \
        goto* labels[pc->Op];                                                                      \
    } while (0)

// x and y the operands, z the result.
#define ZORV_BINARY_VARIANT(name, a, b, r, body)                                                   \
    name##_##a##b##r : {                                                                           \
        const Real x = ZORV_A##a;                                                                  \
        const Real y = ZORV_B##b;                                                                  \
        Real z;                                                                                    \
        body;                                                                                      \
        ZORV_PUT##r(z);                                                                            \
        ZORV_NEXT();                                                                               \
    }
// Nine variants: two operands cannot both sit in the one accumulator, so the pair 1, 1 is left out
// for each kind of result. The operands are copied before the result is written, so Target may be
// the same place as A or B.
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
// An opcode has sixteen slots, numbered a + 2 * b + 4 * r. Add with its first operand and its
// result in the accumulator (1, 0, 1) is slot 5. Combinations that do not exist hold Invalid,
// which keeps the numbering regular.
#define ZORV_BINARY_LABELS(name)                                                                   \
    &&name##_000, &&name##_100, &&name##_010, &&Invalid, &&name##_001, &&name##_101, &&name##_011, \
        &&Invalid, &&name##_002, &&name##_102, &&name##_012, &&Invalid, ZORV_INVALID4

#define ZORV_UNARY_VARIANT(name, a, r, body)                                                       \
    name##_##a##r : {                                                                              \
        const Real x = ZORV_A##a;                                                                  \
        Real z;                                                                                    \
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
// Numbered as the binary row with b = 0: variant 1, 2 is slot 1 + 4 * 2 = 9.
#define ZORV_UNARY_LABELS(name)                                                                    \
    &&name##_00, &&name##_10, &&Invalid, &&Invalid, &&name##_01, &&name##_11, &&Invalid,           \
        &&Invalid, &&name##_02, &&name##_12, &&Invalid, &&Invalid, ZORV_INVALID4

// An instruction that only reads A.
#define ZORV_READER_VARIANT(name, a, body)                                                         \
    name##_##a : {                                                                                 \
        const Real x = ZORV_A##a;                                                                  \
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
template <typename Real>
bool RunIteration(const Instruction* pc, Real* target, Real* next, IterationFrame<Real>& frame) {
    // Indexed by pc->Op, so the rows must follow the order of the opcode numbers. A row moved here
    // alone would send instructions to the wrong body.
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
    Real* const f = frame.Frame;
    Real accumulator = 0;
    uint32_t failed = 0;
    bool anyFailed = false;
    goto* labels[pc->Op];

    // Division, powers and functions can turn a non-finite operand into a finite result (1 /
    // infinity is 0, and PowZero gives 1 even for a NaN), so they mark the failure at once; the
    // Checked forms test the operand more strictly. A divisor of 0 is replaced by 1: 6 / 0
    // computes 6 and sets failed, and Finish then drops the 6.
    ZORV_BINARY(Add, z = Rounded<Real>(static_cast<double>(x) + y))
    ZORV_BINARY(Sub, z = Rounded<Real>(static_cast<double>(x) - y))
    ZORV_BINARY(Mul, z = Rounded<Real>(static_cast<double>(x) * y))
    ZORV_BINARY(Div, {
        failed |= y == Real(0);
        z = Rounded<Real>(x / static_cast<double>(y == Real(0) ? Real(1) : y));
    })
    ZORV_BINARY(DivChecked, {
        failed |= (y == Real(0)) | NotFinite(y);
        z = Rounded<Real>(x / static_cast<double>(y == Real(0) ? Real(1) : y));
    })
    ZORV_BINARY(Pow, failed |= Power(x, y, std::isnan(x), z))
    ZORV_BINARY(PowChecked, failed |= Power(x, y, NotFinite(x), z))
    ZORV_UNARY(Neg, z = -x)
    ZORV_UNARY(Pos, z = x)
    ZORV_UNARY(Square, z = Rounded<Real>(static_cast<double>(x) * x))
    ZORV_UNARY(PowBy, z = PowerBy(x, pc->B))
    ZORV_UNARY(PowNegative, failed |= PowerNegative(x, pc->B, z))
    ZORV_UNARY(PowZero, {
        failed |= std::isnan(x);
        z = 1;
    })
    ZORV_UNARY(PowZeroChecked, {
        failed |= NotFinite(x);
        z = 1;
    })
    ZORV_UNARY(Function, {
        z = FunctionValue(pc->B, x);
        failed |= std::isnan(x) | NotFinite(z);
    })
    ZORV_UNARY(FunctionChecked, {
        z = FunctionValue(pc->B, x);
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
    // A is the start and B the length of a run in UsedVariables: A = 4 and B = 3 test entries 4, 5
    // and 6. A hit only sets failed; the formula is still computed and its value dropped at the
    // end.
    const int16_t* used = frame.UsedVariables + pc->A;
    for (uint32_t j = 0; j < pc->B; ++j)
        failed |= frame.WasUndefined[used[j]] != 0;
    ZORV_NEXT();
}
Fail : {
    // No value is computed for this variable; the buffer and the next area keep what they held.
    frame.NewlyUndefined += frame.Undefined[pc->Target] == 0;
    frame.Undefined[pc->Target] = 1;
    anyFailed = true;
    ZORV_NEXT();
}
// Empty table slots end the iteration as Halt does. anyFailed is returned only here, so formulas
// after a failed one have still run.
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

template <typename Real> void CompiledProgram<Real>::Step(FormulaSystem& model) const {
    using State = StateOf<Real>;
    if (!Fits(model)) {
        model.ReferenceStep();
        return;
    }
    const std::size_t n = static_cast<std::size_t>(Code.VarCount);
    // Taken before any formula runs, because Finish and Fail change Undefined while Check reads
    // the copy.
    CopyEntries(State::Values(model).data(), n + 1, State::PrevValues(model).data());
    CopyEntries(model.Undefined.data(), n + 1, model.PrevUndefined.data());
    const int32_t undefinedBefore = FlagsSet(model.Undefined.data() + 1, n);
    Real* const f = State::Scratch(model).data();
    // Nothing is assumed about what the scratch array still holds, so numerals and constants are
    // laid in anew on each call. Constant i lands at ConstBase + i.
    CopyEntries(Numerals.data(), Numerals.size(), f + Code.NumeralBase);
    if (Code.LargestConstIndex > 0)
        CopyEntries(State::ConstValues(model).data() + 1, Code.LargestConstIndex,
                    f + Code.ConstBase + 1);
    // The first iteration reads area 0; each writes the area the next one reads.
    CopyEntries(State::PrevValues(model).data() + 1, n, f + Code.VarBase[0] + 1);
    IterationFrame<Real> frame;
    frame.Frame = f;
    frame.Undefined = model.Undefined.data();
    frame.WasUndefined = model.PrevUndefined.data();
    frame.UsedVariables = Code.UsedVariables.data();
    frame.Stop = model.CallStop;
    model.BufferCount = 0;
    bool stop = false;
    // A failure ends the call after its iteration. No iteration therefore starts after a variable
    // was lost in this call, and the flags copied at the start hold for all of them.
    while (!stop && model.BufferCount < StepBufferCount) {
        // Buffers are numbered from 1, so BufferCount is also the number of the buffer being
        // filled.
        const std::size_t k = static_cast<std::size_t>(++model.BufferCount);
        // The step counter grows before any formula of the iteration reads it.
        model.StepCounter = FormulaSystem::StepsAfter(model.StepCounter, 1);
        f[0] = static_cast<Real>(model.StepCounter);
        // Once a variable is undefined the call makes one iteration, which tests the flags: a
        // flag set in an earlier call ends the call as one set now does.
        const Instruction* stream =
            undefinedBefore > 0 ? Code.Checked.data() : Code.Plain[(k - 1) % 2].data();
        // Iteration 1 reads area 0 and writes area 1, iteration 2 the other way round, so a
        // formula sees the values of the iteration before and not those just computed beside it.
        // Places are fixed in the code, hence one Plain stream for each direction. The Checked
        // stream runs once, from area 0 to area 1.
        Real* next = f + Code.VarBase[undefinedBefore > 0 ? 1 : k % 2];
        // RunIteration has to stand left of ||; on the right it would be skipped whenever a
        // variable was undefined before the call.
        stop = RunIteration(stream, State::Buffer(model, k).data(), next, frame) ||
               undefinedBefore > 0;
    }
    // An iteration cut short must not become the state: Values and LastCallTally stay as they
    // were, and no buffer is reported.
    if (frame.Stopped) {
        model.BufferCount = 0;
        return;
    }
    CopyEntries(State::Buffer(model, static_cast<std::size_t>(model.BufferCount)).data(), n + 1,
                State::Values(model).data());
    if constexpr (std::is_same_v<Real, double>)
        model.RoundStateToFloat();
    // With 2 variables undefined before and 1 lost now, the tally holds 3 and true. The sum is
    // right because the formulas clear no flag and count only new ones.
    model.LastCallTally = FormulaSystem::CallTally{true, undefinedBefore + frame.NewlyUndefined,
                                                   frame.NewlyUndefined > 0};
}

} // namespace

std::unique_ptr<StepProgram> MakeCompiledProgram(const FormulaSystem& model) {
    // The precision is chosen here for the program's whole life; Fits compares it with the model's
    // again at each Step.
    if (model.IsDouble())
        return std::make_unique<CompiledProgram<double>>(model);
    return std::make_unique<CompiledProgram<float>>(model);
}

} // namespace zorv
