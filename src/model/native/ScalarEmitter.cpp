// Register use: xmm0..xmm9 hold the first ten entries of the evaluation stack, deeper entries
// live in the frame ([rsp + 4 * entry], also where registers are saved around calls);
// xmm10 and xmm11 are scratch; checks test bits in eax. rbp points at the NativeFrame, rbx at
// the source values, r12 at the target, r13 the iteration of a whole call, r14 at the flags of
// the call's start (the calls made, in code of runs of calls), r15 at the constants.
//
// Sums, differences, products and quotients are computed in float: with float operands the
// double operation rounded to float gives the same bits (double has more than twice float's
// precision), and the compiler makes the same narrowing in the evaluator.
//
// Code for a double-precision model (wide) is the same code on doubles: sd instead of ss
// instructions, entries of 8 bytes, the frame's double arrays, and the finite checks on the
// 64-bit patterns (r11 holds the doubled exponent bits while a check compares); each value is
// also stored rounded to float in the float buffer, through r10.

#include "model/native/ScalarEmitter.h"

#include "model/Functions.h"
#include "model/native/CodeEntry.h"
#include "model/native/NativeFrame.h"
#include "model/native/OperationDispatch.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace zorv::native {

namespace {

namespace x = asmjit::x86;
using asmjit::Imm;
using asmjit::Label;

constexpr int RegisterEntries = 10;
// A whole call of at most CarriedMost variables and no calls keeps its values in registers from
// one iteration to the next: xmm6 and xmm7 the values read, xmm8 and xmm9 the values made, so
// that an iteration waits for no store of the one before. The stack has xmm0..xmm5 then.
constexpr int CarriedMost = 2;
constexpr int CarriedStackRegisters = 6;
constexpr uint32_t DoubledExponentBits = 0xff000000u;
constexpr uint32_t SignBit = 0x80000000u;
constexpr uint64_t WideDoubledExponentBits = 0xffe0000000000000u;
constexpr uint64_t WideSignBit = 0x8000000000000000u;
constexpr uint64_t WideOne = 0x3ff0000000000000u;

const x::Xmm Scratch = x::xmm10;
const x::Xmm SignScratch = x::xmm11;

class ScalarFormulaEmitter {
public:
    ScalarFormulaEmitter(x::Assembler& a, int deepest, int carried, bool wide, bool defined)
        : A(a), Carried(carried),
          StackRegisters(carried > 0 ? CarriedStackRegisters : RegisterEntries), Wide(wide),
          Defined(defined), RunsCalls(defined && carried > 0), Size(wide ? 8 : 4) {
        FrameBytes = FrameBytesFor(Size * deepest);
    }

    bool IsWide() const { return Wide; }
    bool MakesRunsOfCalls() const { return RunsCalls; }

    // The iterations of a whole call around the formulas. The iteration's number stays in
    // r13 and the step counter is made from it and the counter at the call's start, so that
    // neither goes through memory from one iteration to the next; the time is converted only
    // for formulas that read it.
    void EmitIterationStart(bool readsTime) {
        WholeCall = true;
        IterationLoop = A.newLabel();
        for (int var = 1; var <= Carried; ++var)
            Load(CarriedValue(var), Value(x::rbx, var));
        if (RunsCalls) {
            CallStart = A.newLabel();
            A.xor_(x::r14d, x::r14d);
            A.bind(CallStart);
        }
        A.xor_(x::r13d, x::r13d);
        A.bind(IterationLoop);
        A.mov(x::r12, x::ptr(x::rbp, x::r13, 3, Wide ? FrameWideTargets : FrameTargets));
        if (readsTime) {
            // The conversion the engine makes of its counter, in the same rounding (exact in
            // double).
            A.mov(x::ecx, x::dword_ptr(x::rbp, FrameCounter));
            A.lea(x::ecx, x::ptr(x::rcx, x::r13, 0, 1));
            A.xorps(Scratch, Scratch);
            if (Wide) {
                A.cvtsi2sd(Scratch, x::ecx);
                A.movsd(x::qword_ptr(x::rbp, FrameWideTime), Scratch);
            } else {
                A.cvtsi2ss(Scratch, x::ecx);
                A.movss(x::dword_ptr(x::rbp, FrameTime), Scratch);
            }
        }
    }

    void EmitIterationEnd() {
        A.inc(x::r13d);
        // The next iteration reads this one's values; a register move keeps the loads of
        // its values off the chain of the counter. Carried values are read from registers.
        if (Carried == 0)
            A.mov(x::rbx, x::r12);
        for (int var = 1; var <= Carried; ++var)
            A.movaps(CarriedValue(var), MadeValue(var));
        // A failed formula has set the limit to 0 (see EmitFailures).
        A.cmp(x::r13d, x::dword_ptr(x::rbp, FrameIterationLimit));
        A.jb(IterationLoop);
        A.mov(x::dword_ptr(x::rbp, FrameIterations), x::r13d);
        // The counter advanced once per iteration, modulo 2^32.
        A.add(x::dword_ptr(x::rbp, FrameCounter), x::r13d);
        if (RunsCalls)
            EmitNextCall();
    }

    // After a call of a run of calls (r14 counts them): the run ends after a failed formula,
    // at the call limit, once the stop flag is set, or with the step limit reached; otherwise
    // this call's values, still in their registers, become the next one's source, in
    // PrevValues (the source pointer, rbx), as an engine call leaves them.
    void EmitNextCall() {
        const Label end = A.newLabel();
        const Label noStop = A.newLabel();
        const Label noLimit = A.newLabel();
        A.inc(x::r14d);
        A.cmp(x::dword_ptr(x::rbp, FrameFailed), 0);
        A.jne(end);
        A.cmp(x::r14d, x::dword_ptr(x::rbp, FrameCallLimit));
        A.jae(end);
        A.mov(x::rax, x::ptr(x::rbp, FrameRunStop));
        A.test(x::rax, x::rax);
        A.jz(noStop);
        A.cmp(x::byte_ptr(x::rax), 0);
        A.jne(end);
        A.bind(noStop);
        A.cmp(x::dword_ptr(x::rbp, FrameStepLimited), 0);
        A.je(noLimit);
        A.mov(x::eax, x::dword_ptr(x::rbp, FrameCounter));
        A.cmp(x::eax, x::dword_ptr(x::rbp, FrameStepLimit));
        A.jge(end);
        A.bind(noLimit);
        if (Wide)
            A.mov(x::r10, x::ptr(x::rbp, FrameSource));
        for (int var = 1; var <= Carried; ++var) {
            Store(Value(x::rbx, var), CarriedValue(var));
            if (Wide) {
                // The float PrevValues hold the values rounded, as the buffers do.
                A.cvtsd2ss(SignScratch, CarriedValue(var));
                A.movss(x::dword_ptr(x::r10, 4 * var), SignScratch);
            }
        }
        A.jmp(CallStart);
        A.bind(end);
        A.mov(x::dword_ptr(x::rbp, FrameCalls), x::r14d);
    }

    void EmitPrologue() {
        EmitCodeEntry(A, FrameBytes, Wide);
        // Defined code reads no start flags; code of runs of calls counts them in r14.
        if (!Defined)
            A.mov(x::r14, x::ptr(x::rbp, FramePrevUndefined));
    }

    void EmitEpilogue() { EmitCodeExit(A, FrameBytes); }

    void EmitFormula(const PlannedFormula& formula) {
        const FormulaPlan& plan = *formula.Plan;
        Fail = A.newLabel();
        Done = A.newLabel();
        Failures.push_back({Fail, Done, formula.Var});
        if (plan.AlwaysFails) {
            A.jmp(Fail);
            A.bind(Done);
            return;
        }
        if (plan.MaxConstIndex > 0 && !Defined) {
            A.cmp(x::dword_ptr(x::rbp, FrameConstCount), plan.MaxConstIndex);
            A.jl(Fail);
        }
        EmitPlanBody(*this, plan);
        const int top = plan.FinalDepth - 1;
        const x::Xmm value = InRegister(top, Scratch);
        Store(Value(x::r12, formula.Var), value);
        if (Wide) {
            // The float buffer holds the value rounded, for whoever reads floats.
            A.mov(x::r10, WholeCall ? x::ptr(x::rbp, x::r13, 3, FrameTargets)
                                    : x::ptr(x::rbp, FrameTarget));
            A.cvtsd2ss(SignScratch, value);
            A.movss(x::dword_ptr(x::r10, 4 * formula.Var), SignScratch);
        }
        if (Carried > 0)
            A.movaps(MadeValue(formula.Var), value);
        A.bind(Done);
    }

    // The failure paths, out of the way of the straight path.
    void EmitFailures() {
        for (const FailurePath& path : Failures) {
            A.bind(path.Fail);
            A.mov(x::rcx, x::ptr(x::rbp, FrameUndefined));
            A.cmp(x::byte_ptr(x::rcx, path.Var), 0);
            A.sete(x::al);
            A.movzx(x::eax, x::al);
            A.add(x::dword_ptr(x::rbp, FrameNewlyUndefined), x::eax);
            A.mov(x::byte_ptr(x::rcx, path.Var), 1);
            A.mov(x::dword_ptr(x::rbp, FrameFailed), 1);
            // The iteration is the call's last: no test of Failed after every iteration.
            if (WholeCall)
                A.mov(x::dword_ptr(x::rbp, FrameIterationLimit), 0);
            A.jmp(path.Done);
        }
    }

private:
    template <typename Emitter> friend void native::EmitPlanBody(Emitter&, const FormulaPlan&);
    template <typename Emitter> friend void native::EmitOperation(Emitter&, const PlanOp&, int);
    template <typename Emitter>
    friend void native::EmitComputation(Emitter&, const PlanOp&, int, int);
    struct FailurePath {
        Label Fail;
        Label Done;
        int Var;
    };

    bool IsRegister(int entry) const { return entry < StackRegisters; }
    static x::Xmm CarriedValue(int var) { return x::xmm(static_cast<uint32_t>(5 + var)); }
    static x::Xmm MadeValue(int var) { return x::xmm(static_cast<uint32_t>(7 + var)); }
    static x::Xmm Register(int entry) { return x::xmm(static_cast<uint32_t>(entry)); }
    x::Mem Home(int entry) const {
        return Wide ? x::qword_ptr(x::rsp, 8 * entry) : x::dword_ptr(x::rsp, 4 * entry);
    }
    // Entry index of the array at base.
    x::Mem Value(const x::Gp& base, int index) const {
        return Wide ? x::qword_ptr(base, 8 * index) : x::dword_ptr(base, 4 * index);
    }
    void Load(const x::Xmm& target, const x::Mem& from) {
        if (Wide)
            A.movsd(target, from);
        else
            A.movss(target, from);
    }
    void Store(const x::Mem& to, const x::Xmm& value) {
        if (Wide)
            A.movsd(to, value);
        else
            A.movss(to, value);
    }
    // The bits of an entry in rax (wide) or eax.
    void BitsOf(int entry) {
        if (Wide) {
            if (IsRegister(entry))
                A.movq(x::rax, Register(entry));
            else
                A.mov(x::rax, Home(entry));
        } else {
            if (IsRegister(entry))
                A.movd(x::eax, Register(entry));
            else
                A.mov(x::eax, Home(entry));
        }
    }
    // A register set to the number of these bits, through rax.
    void SetBits(const x::Xmm& target, uint64_t bits) {
        if (Wide) {
            A.mov(x::rax, Imm(bits));
            A.movq(target, x::rax);
        } else {
            A.mov(x::eax, static_cast<uint32_t>(bits));
            A.movd(target, x::eax);
        }
    }

    // The entry in a register: its own, or loaded into `scratch`.
    x::Xmm InRegister(int entry, const x::Xmm& scratch) {
        if (IsRegister(entry))
            return Register(entry);
        Load(scratch, Home(entry));
        return scratch;
    }

    // Fails unless the entry is finite. The test is on the bits, so that no constant has to
    // wait in a register (a call keeps none): twice the bits drop the sign, and the exponent's
    // bits all set (infinite or NaN) is then at least 0xff000000. Leaves those doubled bits in
    // eax, zero exactly for either zero.
    void EmitFiniteCheck(int entry) {
        BitsOf(entry);
        if (Wide) {
            A.add(x::rax, x::rax);
            A.mov(x::r11, Imm(WideDoubledExponentBits));
            A.cmp(x::rax, x::r11);
        } else {
            A.add(x::eax, x::eax);
            A.cmp(x::eax, DoubledExponentBits);
        }
        A.jae(Fail);
    }

    // After EmitFiniteCheck of the same entry: fails for either zero.
    void EmitZeroAfterFiniteCheck() {
        if (Wide)
            A.test(x::rax, x::rax);
        else
            A.test(x::eax, x::eax);
        A.jz(Fail);
    }

    void EmitNonZeroCheck(int entry) {
        // Either zero has no bits but the sign; a NaN passes.
        BitsOf(entry);
        if (Wide)
            A.add(x::rax, x::rax);
        else
            A.add(x::eax, x::eax);
        A.jz(Fail);
    }

    void EmitLeaf(const PlanOp& op, int entry) {
        const x::Xmm target = IsRegister(entry) ? Register(entry) : Scratch;
        switch (op.Kind) {
        case OpKind::Real: {
            const uint64_t bits =
                Wide ? std::bit_cast<uint64_t>(op.Number) : static_cast<uint32_t>(op.Arg);
            if (!IsRegister(entry)) {
                if (Wide) {
                    A.mov(x::rax, Imm(bits));
                    A.mov(Home(entry), x::rax);
                } else {
                    A.mov(Home(entry), op.Arg);
                }
                return;
            }
            if (bits == 0)
                A.xorps(target, target);
            else
                SetBits(target, bits);
            return;
        }
        case OpKind::Var:
            if (!Defined) {
                A.cmp(x::byte_ptr(x::r14, op.Arg), 0);
                A.jne(Fail);
            }
            if (Carried > 0)
                A.movaps(target, CarriedValue(op.Arg));
            else
                Load(target, Value(x::rbx, op.Arg));
            break;
        case OpKind::Const:
            Load(target, Value(x::r15, op.Arg));
            break;
        default: // Time
            if (Wide)
                A.movsd(target, x::qword_ptr(x::rbp, FrameWideTime));
            else
                A.movss(target, x::dword_ptr(x::rbp, FrameTime));
            break;
        }
        if (!IsRegister(entry))
            Store(Home(entry), target);
    }

    void EmitArithmetic(OpKind kind, int left, int right) {
        const x::Xmm l = InRegister(left, Scratch);
        const x::Mem rightHome = Home(right);
        auto apply = [&](auto&& withRegister, auto&& withMemory) {
            if (IsRegister(right))
                withRegister(l, Register(right));
            else
                withMemory(l, rightHome);
        };
        auto both = [&](auto&& operation) { apply(operation, operation); };
        switch (kind) {
        case OpKind::Add:
            both([&](auto d, auto s) { Wide ? A.addsd(d, s) : A.addss(d, s); });
            break;
        case OpKind::Sub:
            both([&](auto d, auto s) { Wide ? A.subsd(d, s) : A.subss(d, s); });
            break;
        case OpKind::Mul:
            both([&](auto d, auto s) { Wide ? A.mulsd(d, s) : A.mulss(d, s); });
            break;
        default: // Div
            both([&](auto d, auto s) { Wide ? A.divsd(d, s) : A.divss(d, s); });
            break;
        }
        if (!IsRegister(left))
            Store(Home(left), l);
    }

    void EmitNegation(int entry) {
        SetBits(SignScratch, Wide ? WideSignBit : SignBit);
        const x::Xmm value = InRegister(entry, Scratch);
        A.xorps(value, SignScratch);
        if (!IsRegister(entry))
            Store(Home(entry), value);
    }

    // base ^ power in the base's register, by repeated multiplication: the products of a
    // finite base stay finite until one overflows, and then stay infinite, so only the last
    // one needs a check, which comes later; a negative power checks its product here, since
    // 1 / inf would hide the overflow.
    void EmitMultipliedPower(int entry, int power) {
        const x::Xmm value = Register(entry);
        const uint64_t one = Wide ? WideOne : 0x3f800000u;
        if (power == 0) {
            SetBits(value, one);
            return;
        }
        A.movaps(Scratch, value);
        for (int i = 1; i < std::abs(power); ++i) {
            if (Wide)
                A.mulsd(value, Scratch);
            else
                A.mulss(value, Scratch);
        }
        if (power > 0)
            return;
        EmitFiniteCheck(entry);
        EmitZeroAfterFiniteCheck();
        SetBits(Scratch, one);
        if (Wide)
            A.divsd(Scratch, value);
        else
            A.divss(Scratch, value);
        A.movaps(value, Scratch);
    }

    // A call of function(x) or PowerValue(x, y) on the top entries; the entries below them are
    // saved, since a call keeps no xmm register.
    void EmitCall(const void* function, int first, int operands) {
        for (int entry = 0; entry < std::min(first, StackRegisters); ++entry)
            Store(Home(entry), Register(entry));
        for (int i = 0; i < operands; ++i) {
            const int entry = first + i;
            const x::Xmm argument = x::xmm(static_cast<uint32_t>(i));
            if (!IsRegister(entry))
                Load(argument, Home(entry));
            else if (entry != i)
                A.movaps(argument, Register(entry));
        }
        A.mov(x::rax, Imm(reinterpret_cast<uint64_t>(function)));
        A.call(x::rax);
        if (!IsRegister(first))
            Store(Home(first), x::xmm0);
        else if (first != 0)
            A.movaps(Register(first), x::xmm0);
        for (int entry = 0; entry < std::min(first, StackRegisters); ++entry)
            Load(Register(entry), Home(entry));
    }

    // The checks of an operation's operands, before it computes.
    void EmitOperandChecks(const PlanOp& op, int left, int right) {
        if (op.CheckLeft)
            EmitFiniteCheck(left);
        if (op.CheckRight) {
            EmitFiniteCheck(right);
            if (op.Kind == OpKind::Div)
                EmitZeroAfterFiniteCheck();
        }
        if (op.ZeroCheckRight)
            EmitNonZeroCheck(right);
        if (op.NanCheckRight) {
            if (Wide)
                A.ucomisd(Register(right), Register(right));
            else
                A.ucomiss(Register(right), Register(right));
            A.jp(Fail);
        }
    }

    x::Assembler& A;
    int Carried;
    int StackRegisters;
    bool Wide;
    bool Defined;   // the call's start flags all clear and every constant there: neither tested
    bool RunsCalls; // defined code of carried values: calls one after another (EmitNextCall)
    int Size;       // bytes of an entry
    bool WholeCall = false;
    int FrameBytes = 0;
    Label IterationLoop;
    Label CallStart;
    Label Fail;
    Label Done;
    std::vector<FailurePath> Failures;
};

} // namespace

Label EmitScalarCode(x::Assembler& a, const std::vector<PlannedFormula>& formulas, bool wholeCall,
                     bool wide, bool defined, bool* runsOfCalls) {
    int deepest = 0;
    for (const PlannedFormula& formula : formulas)
        deepest = std::max(deepest, formula.Plan->MaxDepth);
    const Label entry = a.newLabel();
    a.align(asmjit::AlignMode::kCode, 16);
    a.bind(entry);
    // Calls keep no xmm register, so a model with calls keeps its values in memory.
    bool calls = false;
    bool readsTime = false;
    for (const PlannedFormula& formula : formulas) {
        for (const PlanOp& op : formula.Plan->Ops) {
            calls = calls || op.Kind == OpKind::Func || op.Kind == OpKind::Pow;
            readsTime = readsTime || op.Kind == OpKind::Time;
        }
    }
    const int count = static_cast<int>(formulas.size());
    const int carried = wholeCall && !calls && count <= CarriedMost ? count : 0;
    ScalarFormulaEmitter emitter(a, deepest, carried, wide, defined);
    if (runsOfCalls != nullptr)
        *runsOfCalls = emitter.MakesRunsOfCalls();
    emitter.EmitPrologue();
    if (wholeCall)
        emitter.EmitIterationStart(readsTime);
    for (const PlannedFormula& formula : formulas)
        emitter.EmitFormula(formula);
    if (wholeCall)
        emitter.EmitIterationEnd();
    emitter.EmitEpilogue();
    emitter.EmitFailures();
    return entry;
}

} // namespace zorv::native
