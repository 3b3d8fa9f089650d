// Register use: vector registers 0..7 are scratch, 8 gathers the lanes whose checks failed, 9
// holds zeros, 10 the sign bit, 11 the magnitude mask and 12 the largest double. rbp points at
// the TangentFrame, rbx at the state, r12 at the directions, r13 at the program's table of
// values, r14 at the work space, r15 is the variable (from 0) of lane 0 (0 in code of one lane,
// whose operands are the variables themselves). Stack entry p, element j (0 the value, then the
// derivatives), lane l lives at work[(p * W + j) * lanes + l], W = k + 1.
//
// Every instruction makes the program's operations in the program's order (TangentOperations.h):
// sums, products and quotients of doubles, each rounded, none fused, the zero derivatives of a
// value operand taking part as zeros. What differs is where the checks are tested:
// - a value is checked where it is made (storable: finite, as a float in single precision), so
//   an entry made here is never NaN, and the NaN tests of the operands are needed only for the
//   state and the table, which the caller makes before the code (NativeTangentProgram);
// - a derivative that is not finite makes every derivative computed from it not finite (sums,
//   products, quotients by a finite nonzero divisor, scaling; a zero factor makes NaN), so it is
//   checked only where no later instruction carries it on: at the formula's end, and as the
//   exponent of a power, whose derivatives a power drops;
// - the checks are gathered in register 8 and tested at the end of the code (and before every
//   call, which keeps no register): a failing check fails the call, as in the program.
// Functions, and powers whose exponent is not a numeral of a few products, call the program's
// own operation (Apply of TangentOperations.h) lane by lane on the entry.

#include "model/native/TangentEmitter.h"

#include "model/PowerRule.h"
#include "model/TangentOperations.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zorv::native {

namespace {

namespace x = asmjit::x86;
using asmjit::Imm;
using asmjit::Label;
using Id = x::Inst::Id;
using Instruction = TangentProgram::Instruction;
using namespace tangent;

constexpr int LargestInlinePower = 16;
constexpr int CompareEqual = 0;
constexpr int CompareLessEqual = 2;
constexpr int CompareUnordered = 3;
constexpr int CompareNotLessEqual = 6;
constexpr uint64_t WideFlag = uint64_t{1} << 32;

// The sign, the magnitude mask, the largest double, and the largest double below the midpoint
// of the largest float and 2^128, from which on a double rounds to an infinite float.
alignas(32) const uint64_t MaskConstants[4] = {0x8000000000000000u, 0x7fffffffffffffffu,
                                               0x7fefffffffffffffu, 0x47efffffefffffffu};

// The program's own operations on an entry of `lanes` lanes, lane by lane: each lane's entry
// gathered into a plain one, the operation applied, the result put back. Gives the lanes that
// failed, bit l for lane l: code of variables fails its call on any, code of points marks them.
uint32_t FunctionOfLanes(double* entry, uint64_t width, uint64_t lanes, uint64_t numberAndWide) {
    double plain[TangentProgram::MaxDirections + 1];
    const auto number = static_cast<uint32_t>(numberAndWide & 0xffffffffu);
    const bool wide = (numberAndWide & WideFlag) != 0;
    uint32_t failed = 0;
    for (uint64_t lane = 0; lane < lanes; ++lane) {
        for (uint64_t j = 0; j < width; ++j)
            plain[j] = entry[j * lanes + lane];
        if (!Apply<OpFunction>(number, plain, EntryOperand{plain}, ValueOperand{0.0},
                               RuntimeWidth{width}, wide))
            failed |= uint32_t{1} << lane;
        for (uint64_t j = 0; j < width; ++j)
            entry[j * lanes + lane] = plain[j];
    }
    return failed;
}

uint32_t PowerOfLanes(double* entry, const double* exponents, uint64_t width,
                      uint64_t lanesAndWide) {
    double plain[TangentProgram::MaxDirections + 1];
    const uint64_t lanes = lanesAndWide & 0xffffffffu;
    const bool wide = (lanesAndWide & WideFlag) != 0;
    uint32_t failed = 0;
    for (uint64_t lane = 0; lane < lanes; ++lane) {
        for (uint64_t j = 0; j < width; ++j)
            plain[j] = entry[j * lanes + lane];
        if (!Apply<OpPow>(0, plain, EntryOperand{plain}, ValueOperand{exponents[lane]},
                          RuntimeWidth{width}, wide))
            failed |= uint32_t{1} << lane;
        for (uint64_t j = 0; j < width; ++j)
            entry[j * lanes + lane] = plain[j];
    }
    return failed;
}

struct Operand {
    // Invariant: the result of an instruction of the same value in every lane and block,
    // made once before the blocks into a slot of its own.
    enum Kind { Value, Variable, Stack, Invariant } What = Value;
    int32_t Index = 0; // of the table, the variable (or its distance), the stack position, slot
    bool operator==(const Operand&) const = default;
};

class TangentCodeEmitter {
public:
    TangentCodeEmitter(x::Assembler& a, const TangentProgram& program, const TangentLayout& layout,
                       int lanes)
        : A(a), Program(program), N(program.VarCount()), K(layout.Directions),
          W(layout.Directions + 1), L(lanes), Avx(lanes == 4), Wide(program.IsWide()),
          Table(layout.Table), Work(layout.Work) {}

    Label EmitFormulas(const std::vector<int>& formulas) {
        const Label entry = Begin(8);
        A.xor_(x::r15d, x::r15d);
        for (int formula : formulas) {
            EmitStopCheck();
            EmitFormula(static_cast<std::size_t>(formula), 0);
        }
        End();
        return entry;
    }

    // Block after block of points, every formula for each; the failed lanes of a block
    // gathered into the frame's Failed.
    Label EmitPoints(int blocks, const std::vector<uint32_t>& testedVariables) {
        Blocks = blocks;
        const Label entry = Begin(8);
        A.mov(x::dword_ptr(x::rbp, TangentPointFrameFailed), 0);
        A.mov(x::dword_ptr(x::rbp, TangentPointFrameFar), 0);
        for (Block = 0; Block < Blocks; ++Block) {
            for (int formula = 0; formula < N; ++formula)
                EmitFormula(static_cast<std::size_t>(formula), 0);
            for (uint32_t var : testedVariables) {
                LoadVector(V(0), VariableElement(static_cast<int>(var), 0));
                Compare(V(0), V(0), CompareUnordered);
                Gather(V(0));
            }
            IntoFrameMask(V(8), TangentPointFrameFailed);
            Zero(V(8));
            EmitFarLengths();
            EmitDivision();
        }
        End();
        return entry;
    }

    // The block's lanes of the mask, into the frame's mask at `field`.
    void IntoFrameMask(const x::Vec& mask, int32_t field) {
        A.emit(Avx ? Id::kIdVmovmskpd : Id::kIdMovmskpd, x::eax, mask);
        if (Block > 0)
            A.shl(x::eax, L * Block);
        A.or_(x::dword_ptr(x::rbp, field), x::eax);
    }

    // The squared length of the block's products, in four parts as LyapunovEstimator sums it
    // roughly ((p0 + p1) + (p2 + p3), part k of the entries k, k + 4, ... before the last
    // n % 4, which go to part 0), against the frame's bounds.
    void EmitFarLengths() {
        A.mov(x::rcx, x::ptr(x::rbp, TangentFrameProducts));
        for (int k = 0; k < 4; ++k)
            Zero(V(k));
        const auto addSquare = [&](int part, int i) {
            LoadVector(V(4), x::qword_ptr(x::rcx, PointEntry(i)));
            Mul(V(4), V(4));
            Add(V(part), V(4));
        };
        int i = 0;
        for (; i + 4 <= N; i += 4) {
            for (int k = 0; k < 4; ++k)
                addSquare(k, i + k);
        }
        for (; i < N; ++i)
            addSquare(0, i);
        Add(V(0), V(1));
        Add(V(2), V(3));
        Add(V(0), V(2));
        // Outside: not least <= rough, or not rough <= most (NaN either way).
        BroadcastFrom(V(1), x::qword_ptr(x::rbp, TangentPointFrameLeast));
        Compare(V(1), V(0), CompareNotLessEqual);
        BroadcastFrom(V(3), x::qword_ptr(x::rbp, TangentPointFrameMost));
        Compare(V(0), V(3), CompareNotLessEqual);
        Or(V(0), V(1));
        IntoFrameMask(V(0), TangentPointFrameFar);
    }

    // Where the frame asks for it, the block's products divided by their length, as
    // LyapunovEstimator's Normalise divides one vector: by the square root of the squares
    // summed in order where that is above 0 and finite, else the first axis.
    void EmitDivision() {
        const Label skip = A.newLabel();
        A.cmp(x::dword_ptr(x::rbp, TangentPointFrameDivide), 0);
        A.je(skip);
        Zero(V(0));
        for (int i = 0; i < N; ++i) {
            LoadVector(V(4), x::qword_ptr(x::rcx, PointEntry(i)));
            Mul(V(4), V(4));
            Add(V(0), V(4));
        }
        if (Avx)
            A.vsqrtpd(V(0), V(0));
        else
            A.sqrtpd(Low(0), Low(0));
        // Divided: 0 < norm (or NaN), and norm <= the largest double (not NaN).
        Copy(V(1), V(0));
        Compare(V(1), V(9), CompareNotLessEqual);
        BroadcastBits(V(2), std::bit_cast<uint64_t>(std::numeric_limits<double>::max()));
        Copy(V(3), V(0));
        Compare(V(3), V(2), CompareLessEqual);
        And(V(1), V(3));
        BroadcastBits(V(5), std::bit_cast<uint64_t>(1.0));
        // The axis's 1 where the lane is not divided.
        if (Avx) {
            A.vandnpd(V(6), V(1), V(5));
        } else {
            Copy(V(6), V(1));
            A.andnpd(Low(6), Low(5));
        }
        for (int i = 0; i < N; ++i) {
            LoadVector(V(4), x::qword_ptr(x::rcx, PointEntry(i)));
            Div(V(4), V(0));
            And(V(4), V(1));
            if (i == 0)
                Or(V(4), V(6));
            StoreVector(x::qword_ptr(x::rcx, PointEntry(i)), V(4));
        }
        A.bind(skip);
    }

    Label EmitLanes(int shape, const uint32_t* blockTable) {
        const Label entry = Begin(24);
        const Label loop = A.newLabel();
        const Label done = A.newLabel();
        A.mov(x::dword_ptr(x::rsp), x::esi);
        A.mov(x::dword_ptr(x::rsp, 8), x::edx);
        A.cmp(x::esi, x::edx);
        A.jae(done);
        EmitInvariants(static_cast<std::size_t>(shape));
        A.align(asmjit::AlignMode::kCode, 16);
        A.bind(loop);
        EmitStopCheck();
        A.mov(x::eax, x::dword_ptr(x::rsp));
        A.mov(x::rcx, Imm(reinterpret_cast<uint64_t>(blockTable)));
        A.mov(x::r15d, x::dword_ptr(x::rcx, x::rax, 2));
        EmitFormula(static_cast<std::size_t>(shape), shape);
        A.mov(x::eax, x::dword_ptr(x::rsp));
        A.inc(x::eax);
        A.mov(x::dword_ptr(x::rsp), x::eax);
        A.cmp(x::eax, x::dword_ptr(x::rsp, 8));
        A.jb(loop);
        A.bind(done);
        End();
        return entry;
    }

private:
    x::Vec V(int i) const {
        return Avx ? x::Vec(x::ymm(static_cast<uint32_t>(i)))
                   : x::Vec(x::xmm(static_cast<uint32_t>(i)));
    }
    x::Xmm Low(int i) const { return x::xmm(static_cast<uint32_t>(i)); }
    // The instruction for one lane, two, or four.
    Id Pick(Id one, Id two, Id four) const { return L == 1 ? one : L == 2 ? two : four; }

    // d = d op s.
    void Arith(Id one, Id two, Id four, const x::Vec& d, const x::Vec& s) {
        if (Avx)
            A.emit(four, d, d, s);
        else
            A.emit(L == 1 ? one : two, d, s);
    }
    void Add(const x::Vec& d, const x::Vec& s) {
        Arith(Id::kIdAddsd, Id::kIdAddpd, Id::kIdVaddpd, d, s);
    }
    void Sub(const x::Vec& d, const x::Vec& s) {
        Arith(Id::kIdSubsd, Id::kIdSubpd, Id::kIdVsubpd, d, s);
    }
    void Mul(const x::Vec& d, const x::Vec& s) {
        Arith(Id::kIdMulsd, Id::kIdMulpd, Id::kIdVmulpd, d, s);
    }
    void Div(const x::Vec& d, const x::Vec& s) {
        Arith(Id::kIdDivsd, Id::kIdDivpd, Id::kIdVdivpd, d, s);
    }
    void And(const x::Vec& d, const x::Vec& s) {
        Arith(Id::kIdAndpd, Id::kIdAndpd, Id::kIdVandpd, d, s);
    }
    void Or(const x::Vec& d, const x::Vec& s) {
        Arith(Id::kIdOrpd, Id::kIdOrpd, Id::kIdVorpd, d, s);
    }
    void Xor(const x::Vec& d, const x::Vec& s) {
        Arith(Id::kIdXorpd, Id::kIdXorpd, Id::kIdVxorpd, d, s);
    }
    void Copy(const x::Vec& d, const x::Vec& s) {
        A.emit(Avx ? Id::kIdVmovapd : Id::kIdMovapd, d, s);
    }
    void Zero(const x::Vec& d) { Xor(d, d); }
    // d = (d predicate s) as a mask of all ones or none, lane by lane.
    void Compare(const x::Vec& d, const x::Vec& s, int predicate) {
        if (Avx)
            A.emit(Id::kIdVcmppd, d, d, s, predicate);
        else
            A.emit(L == 1 ? Id::kIdCmpsd : Id::kIdCmppd, d, s, predicate);
    }
    void LoadVector(const x::Vec& d, const x::Mem& m) {
        A.emit(Pick(Id::kIdMovsd, Id::kIdMovupd, Id::kIdVmovupd), d, m);
    }
    void StoreVector(const x::Mem& m, const x::Vec& s) {
        A.emit(Pick(Id::kIdMovsd, Id::kIdMovupd, Id::kIdVmovupd), m, s);
    }
    void BroadcastFrom(const x::Vec& d, const x::Mem& m) {
        if (Avx) {
            A.vbroadcastsd(x::ymm(d.id()), m);
            return;
        }
        A.movsd(Low(d.id()), m);
        if (L == 2)
            A.unpcklpd(Low(d.id()), Low(d.id()));
    }
    void BroadcastBits(const x::Vec& d, uint64_t bits) {
        A.mov(x::rax, Imm(bits));
        if (Avx) {
            A.vmovq(Low(d.id()), x::rax);
            A.vbroadcastsd(x::ymm(d.id()), Low(d.id()));
            return;
        }
        A.movq(Low(d.id()), x::rax);
        if (L == 2)
            A.unpcklpd(Low(d.id()), Low(d.id()));
    }

    // Made at the start and after every call. AVX code reads the masks and bounds from its
    // pool, which leaves their registers to the stack.
    void MakeConstants() {
        Zero(V(8));
        Zero(V(9));
        if (Avx)
            return;
        A.mov(x::rax, Imm(reinterpret_cast<uint64_t>(MaskConstants)));
        for (int i = 0; i < 3; ++i)
            BroadcastFrom(V(10 + i), x::qword_ptr(x::rax, 8 * i));
        BroadcastFrom(V(13), x::qword_ptr(x::rax, 8 * (Wide ? 2 : 3)));
    }

    Label Begin(int32_t frameBytes) {
        FrameBytes = frameBytes;
        Fail = A.newLabel();
        Pool = A.newLabel();
        const Label entry = A.newLabel();
        A.align(asmjit::AlignMode::kCode, 16);
        A.bind(entry);
        for (const x::Gp& reg : Saved)
            A.push(reg);
        A.sub(x::rsp, FrameBytes);
        A.mov(x::rbp, x::rdi);
        A.mov(x::rbx, x::ptr(x::rbp, TangentFrameState));
        A.mov(x::r12, x::ptr(x::rbp, TangentFrameDirections));
        if (IsPoints()) {
            A.mov(x::r13, x::ptr(x::rbp, TangentPointFrameTable));
            A.mov(x::r14, x::ptr(x::rbp, TangentPointFrameWork));
        } else {
            A.mov(x::r13, Imm(reinterpret_cast<uint64_t>(Table)));
            A.mov(x::r14, Imm(reinterpret_cast<uint64_t>(Work)));
        }
        MakeConstants();
        return entry;
    }

    void End() {
        if (IsPoints()) {
            A.mov(x::eax, x::dword_ptr(x::rbp, TangentPointFrameFailed));
        } else {
            EmitMaskTest();
            A.mov(x::eax, 1);
        }
        const Label exit = A.newLabel();
        A.bind(exit);
        if (Avx)
            A.vzeroupper();
        A.add(x::rsp, FrameBytes);
        for (auto reg = Saved.rbegin(); reg != Saved.rend(); ++reg)
            A.pop(*reg);
        A.ret();
        A.bind(Fail);
        A.xor_(x::eax, x::eax);
        A.jmp(exit);
        if (Avx)
            EmitPool();
    }

    void EmitStopCheck() {
        A.mov(x::rax, x::ptr(x::rbp, TangentFrameStop));
        A.cmp(x::byte_ptr(x::rax), 0);
        A.jne(Fail);
    }

    void EmitMaskTest() {
        A.emit(Avx ? Id::kIdVmovmskpd : Id::kIdMovmskpd, x::eax, V(8));
        A.test(x::eax, (1 << L) - 1);
        A.jnz(Fail);
    }

    void Gather(const x::Vec& failed) { Or(V(8), failed); }

    // The magnitude not at most the largest: as a mask into the gathered failures.
    // The pool's constants: the sign, the magnitude mask, the largest double, the largest
    // storable value, each in four lanes.
    x::Mem Pooled(int i) const { return x::ymmword_ptr(Pool, 32 * i); }
    void EmitPool() {
        A.align(asmjit::AlignMode::kData, 32);
        A.bind(Pool);
        for (int i = 0; i < 4; ++i) {
            const uint64_t bits = MaskConstants[i == 3 && Wide ? 2 : i];
            for (int lane = 0; lane < 4; ++lane)
                A.embedUInt64(bits);
        }
    }
    void MagnitudeCheck(const x::Vec& v, int bound) {
        const x::Vec t = V(6);
        if (Avx) {
            A.vandpd(t, v, Pooled(1));
            A.vcmppd(t, t, Pooled(bound), CompareNotLessEqual);
        } else {
            Copy(t, v);
            And(t, V(11));
            Compare(t, V(10 + bound), CompareNotLessEqual);
        }
        Gather(t);
    }
    // Storable: finite, as a float in single precision.
    void ValueCheck(const x::Vec& v) { MagnitudeCheck(v, 3); }
    void FiniteCheck(const x::Vec& v) { MagnitudeCheck(v, 2); }
    // Either zero fails.
    void ZeroCheck(const x::Vec& v) {
        const x::Vec t = V(6);
        Copy(t, v);
        Compare(t, V(9), CompareEqual);
        Gather(t);
    }

    Operand OperandOf(uint32_t index, bool isValue, int offset) const {
        if (isValue)
            return {Operand::Value, static_cast<int32_t>(index)};
        if (index < static_cast<uint32_t>(N))
            return {Operand::Variable, static_cast<int32_t>(index) - offset};
        return {Operand::Stack, static_cast<int32_t>(index) - N};
    }
    x::Mem StackElement(int position, int j) const {
        return x::qword_ptr(x::r14, 8 * ((position * W + j) * L));
    }
    // With AVX the lowest stack elements live in the registers the constants leave free.
    static constexpr std::array<int, 7> StackRegisters = {7, 10, 11, 12, 13, 14, 15};
    bool InRegister(int position, int j) const {
        return Avx && position * W + j < static_cast<int>(StackRegisters.size());
    }
    x::Vec StackRegister(int position, int j) const {
        return V(StackRegisters[static_cast<std::size_t>(position * W + j)]);
    }
    void StoreStack(int position, int j, const x::Vec& v) {
        if (!InRegister(position, j)) {
            StoreVector(StackElement(position, j), v);
            return;
        }
        if (StackRegister(position, j).id() != v.id())
            Copy(StackRegister(position, j), v);
    }
    // Where an AVX result is made: its register, or scratch to be stored.
    x::Vec MadeIn(int position, int j) const {
        return InRegister(position, j) ? StackRegister(position, j) : V(0);
    }
    void MadeAt(int position, int j, const x::Vec& v) {
        if (!InRegister(position, j))
            StoreVector(StackElement(position, j), v);
    }
    // Around a call, which keeps no vector register, the elements live in the work space.
    void SpillStack() {
        for (int e = 0; Avx && e < static_cast<int>(StackRegisters.size()) &&
                        e < static_cast<int>(Program.StackDepth()) * W;
             ++e)
            StoreVector(StackElement(e / W, e % W), StackRegister(e / W, e % W));
    }
    void ReloadStack() {
        for (int e = 0; Avx && e < static_cast<int>(StackRegisters.size()) &&
                        e < static_cast<int>(Program.StackDepth()) * W;
             ++e)
            LoadVector(StackRegister(e / W, e % W), StackElement(e / W, e % W));
    }
    // Code for points: entry e of the block's first point, an entry's points side by side.
    bool IsPoints() const { return Blocks > 0; }
    int32_t PointEntry(int e) const { return 8 * (e * L * Blocks + Block * L); }

    x::Mem VariableElement(int distance, int j) const {
        if (IsPoints())
            return j == 0 ? x::qword_ptr(x::rbx, PointEntry(distance))
                          : x::qword_ptr(x::r12, PointEntry((j - 1) * N + distance));
        if (j == 0)
            return x::qword_ptr(x::rbx, x::r15, 3, 8 * distance);
        return x::qword_ptr(x::r12, x::r15, 3, 8 * ((j - 1) * N + distance));
    }
    // Element j of the operand as a source of an AVX instruction: in memory where it is there,
    // else in a register (the zeros', or `scratch` with the value broadcast).
    asmjit::Operand Source(const Operand& o, int j, const x::Vec& scratch) {
        if (o.What == Operand::Stack && InRegister(o.Index, j))
            return StackRegister(o.Index, j);
        if (o.What == Operand::Invariant)
            return InvariantElement(o.Index, j);
        if (o.What != Operand::Value)
            return o.What == Operand::Variable ? VariableElement(o.Index, j)
                                               : StackElement(o.Index, j);
        if (j > 0)
            return V(9);
        Load(scratch, o, 0);
        return scratch;
    }
    // The same as a register.
    x::Vec SourceRegister(const Operand& o, int j, const x::Vec& scratch) {
        if (o.What == Operand::Value && j > 0)
            return V(9);
        if (o.What == Operand::Stack && InRegister(o.Index, j))
            return StackRegister(o.Index, j);
        Load(scratch, o, j);
        return scratch;
    }

    void Load(const x::Vec& d, const Operand& o, int j) {
        switch (o.What) {
        case Operand::Value:
            if (j == 0 && IsPoints() && o.Index == 0)
                BroadcastFrom(d, x::qword_ptr(x::rbp, TangentPointFrameTime));
            else if (j == 0 && IsPoints())
                LoadVector(d, x::qword_ptr(x::r13, PointEntry(o.Index)));
            else if (j == 0)
                BroadcastFrom(d, x::qword_ptr(x::r13, 8 * o.Index));
            else
                Zero(d);
            break;
        case Operand::Variable:
            LoadVector(d, VariableElement(o.Index, j));
            break;
        case Operand::Stack:
            if (InRegister(o.Index, j))
                Copy(d, StackRegister(o.Index, j));
            else
                LoadVector(d, StackElement(o.Index, j));
            break;
        case Operand::Invariant:
            LoadVector(d, InvariantElement(o.Index, j));
            break;
        }
    }

    x::Mem InvariantElement(int slot, int j) const {
        return x::qword_ptr(x::r14, 8 * (InvariantBase() + (slot * W + j) * L));
    }
    int InvariantBase() const { return (static_cast<int>(Program.StackDepth()) * W + 1) * L; }

    // Which instructions of the formula read only values and results of such instructions:
    // their slots, in order (-1 for the others).
    std::vector<int> InvariantSlots(std::size_t index) const {
        const TangentProgram::Formula& formula = Program.FormulaCode()[index];
        const Instruction* code = Program.Code().data() + formula.First;
        std::vector<int> atPosition(Program.StackDepth() + 1, -1);
        std::vector<int> slots(formula.Count, -1);
        int next = 0;
        for (std::size_t i = 0; i < formula.Count; ++i) {
            const Instruction& in = code[i];
            const auto invariant = [&](uint32_t operand, bool isValue) {
                return isValue || (operand >= static_cast<uint32_t>(N) &&
                                   atPosition[operand - static_cast<uint32_t>(N)] >= 0);
            };
            const bool hasB = in.Op != OpFunction && in.Op != OpNeg && in.Op != OpPos;
            const bool made = invariant(in.A, (in.Kinds & TangentProgram::ValueA) != 0) &&
                              (!hasB || invariant(in.B, (in.Kinds & TangentProgram::ValueB) != 0));
            slots[i] = made ? next++ : -1;
            atPosition[in.Target - static_cast<uint32_t>(N)] = slots[i];
        }
        return slots;
    }

    // The invariant instructions of the shape, each made where the formula makes it and kept
    // in its slot: the same operations once instead of once a block.
    void EmitInvariants(std::size_t shape) {
        Invariants = InvariantSlots(shape);
        const TangentProgram::Formula& formula = Program.FormulaCode()[shape];
        const std::vector<bool> checkAtOnce = DerivativesCheckedAtOnce(Program, shape);
        const Instruction* code = Program.Code().data() + formula.First;
        for (std::size_t i = 0; i < formula.Count; ++i) {
            if (Invariants[i] < 0)
                continue;
            EmitInstruction(code[i], 0, checkAtOnce[i]);
            const Operand made{Operand::Stack, static_cast<int32_t>(code[i].Target) - N};
            for (int j = 0; j < W; ++j) {
                Load(V(0), made, j);
                StoreVector(InvariantElement(Invariants[i], j), V(0));
            }
        }
    }
    // A check of a made element: its value, or a derivative where it must be checked at once.
    void CheckMade(const x::Vec& v, int j, bool checkDerivatives) {
        if (j == 0)
            ValueCheck(v);
        else if (checkDerivatives)
            FiniteCheck(v);
    }

    void EmitFormula(std::size_t index, int offset) {
        const TangentProgram::Formula& formula = Program.FormulaCode()[index];
        const std::vector<bool> checkAtOnce = DerivativesCheckedAtOnce(Program, index);
        const Instruction* code = Program.Code().data() + formula.First;
        // Lane code reads the invariant results from their slots (EmitInvariants).
        const bool lanes = !Invariants.empty();
        std::vector<int> atPosition(Program.StackDepth() + 1, -1);
        for (std::size_t i = 0; i < formula.Count; ++i) {
            const int slot = lanes ? Invariants[i] : -1;
            if (slot < 0)
                EmitInstruction(code[i], offset, checkAtOnce[i], &atPosition);
            atPosition[code[i].Target - static_cast<uint32_t>(N)] = slot;
        }
        Operand result = formula.ResultIsValue
                             ? Operand{Operand::Value, static_cast<int32_t>(formula.Result)}
                             : OperandOf(formula.Result, false, offset);
        if (result.What == Operand::Stack &&
            atPosition[static_cast<std::size_t>(result.Index)] >= 0)
            result = {Operand::Invariant, atPosition[static_cast<std::size_t>(result.Index)]};
        // The formula's own position in the outputs: lane 0's is r15.
        const int32_t own = static_cast<int32_t>(index) - offset;
        const auto output = [&](int e) {
            return IsPoints() ? x::qword_ptr(x::rax, PointEntry(e))
                              : x::qword_ptr(x::rax, x::r15, 3, 8 * e);
        };
        // Code for points gives the products alone (the values were checked where made).
        if (!IsPoints()) {
            A.mov(x::rax, x::ptr(x::rbp, TangentFrameValues));
            Load(V(0), result, 0);
            StoreVector(output(own), V(0));
        }
        A.mov(x::rax, x::ptr(x::rbp, TangentFrameProducts));
        for (int c = 0; c < K; ++c) {
            Load(V(0), result, c + 1);
            StoreVector(output(c * N + own), V(0));
        }
    }

    void EmitInstruction(const Instruction& in, int offset, bool checkDerivatives,
                         const std::vector<int>* invariantAt = nullptr) {
        Operand a = OperandOf(in.A, (in.Kinds & TangentProgram::ValueA) != 0, offset);
        Operand b = OperandOf(in.B, (in.Kinds & TangentProgram::ValueB) != 0, offset);
        const auto resolve = [&](Operand& o) {
            if (invariantAt != nullptr && o.What == Operand::Stack &&
                (*invariantAt)[static_cast<std::size_t>(o.Index)] >= 0)
                o = {Operand::Invariant, (*invariantAt)[static_cast<std::size_t>(o.Index)]};
        };
        resolve(a);
        if (in.Op != OpFunction && in.Op != OpNeg && in.Op != OpPos)
            resolve(b);
        const int target = static_cast<int>(in.Target) - N;
        if (Avx && (in.Op == OpAdd || in.Op == OpSub || in.Op == OpMul)) {
            EmitThreeOperands(in.Op, a, b, target, checkDerivatives);
            return;
        }
        switch (in.Op) {
        case OpAdd:
        case OpSub:
            for (int j = 0; j < W; ++j) {
                Load(V(0), a, j);
                Load(V(1), b, j);
                if (in.Op == OpAdd)
                    Add(V(0), V(1));
                else
                    Sub(V(0), V(1));
                CheckMade(V(0), j, checkDerivatives);
                StoreStack(target, j, V(0));
            }
            break;
        case OpMul:
            Load(V(1), a, 0);
            Load(V(2), b, 0);
            for (int j = 1; j < W; ++j) {
                Load(V(0), a, j);
                Mul(V(0), V(2));
                Copy(V(3), V(1));
                Load(V(4), b, j);
                Mul(V(3), V(4));
                Add(V(0), V(3));
                CheckMade(V(0), j, checkDerivatives);
                StoreStack(target, j, V(0));
            }
            Copy(V(0), V(1));
            Mul(V(0), V(2));
            ValueCheck(V(0));
            StoreStack(target, 0, V(0));
            break;
        case OpDiv:
            Load(V(1), a, 0);
            Load(V(2), b, 0);
            ZeroCheck(V(2));
            Copy(V(5), V(2));
            Mul(V(5), V(2));
            for (int j = 1; j < W; ++j) {
                Load(V(0), a, j);
                Mul(V(0), V(2));
                Copy(V(3), V(1));
                Load(V(4), b, j);
                Mul(V(3), V(4));
                Sub(V(0), V(3));
                Div(V(0), V(5));
                CheckMade(V(0), j, checkDerivatives);
                StoreStack(target, j, V(0));
            }
            Copy(V(0), V(1));
            Div(V(0), V(2));
            ValueCheck(V(0));
            StoreStack(target, 0, V(0));
            break;
        case OpNeg:
        case OpPos:
            for (int j = 0; j < W; ++j) {
                Load(V(0), a, j);
                if (in.Op == OpNeg && Avx)
                    A.vxorpd(V(0), V(0), Pooled(0));
                else if (in.Op == OpNeg)
                    Xor(V(0), V(10));
                CheckMade(V(0), j, checkDerivatives);
                StoreStack(target, j, V(0));
            }
            break;
        case OpPow:
            if (b.What == Operand::Value &&
                static_cast<std::size_t>(b.Index) > Program.ConstSlotCount()) {
                const std::optional<int> rounded = RoundedExponent(Table[b.Index]);
                if (!rounded) {
                    A.jmp(Fail);
                    break;
                }
                if (std::abs(*rounded) <= LargestInlinePower) {
                    EmitPower(a, target, *rounded, checkDerivatives);
                    break;
                }
            }
            EmitCalledPower(a, b, target, checkDerivatives);
            break;
        default: // OpFunction
            EmitCalledFunction(a, target, in.B, checkDerivatives);
            break;
        }
    }

    // Sums, differences and products with AVX's three operands: the same operations, fewer
    // moves and loads. Products commute exactly, so a_j * rv is made as rv * a_j.
    void EmitThreeOperands(uint16_t op, const Operand& a, const Operand& b, int target,
                           bool checkDerivatives) {
        if (op != OpMul) {
            const Id id = op == OpAdd ? Id::kIdVaddpd : Id::kIdVsubpd;
            for (int j = 0; j < W; ++j) {
                const x::Vec left = SourceRegister(a, j, V(0));
                const x::Vec made = MadeIn(target, j);
                A.emit(id, made, left, Source(b, j, V(1)));
                CheckMade(made, j, checkDerivatives);
                MadeAt(target, j, made);
            }
            return;
        }
        // The values where they are: the derivatives' registers are others, and the value's
        // own is written last.
        const x::Vec lv = SourceRegister(a, 0, V(1));
        const x::Vec rv = SourceRegister(b, 0, V(2));
        for (int j = 1; j < W; ++j) {
            const x::Vec made = MadeIn(target, j);
            A.emit(Id::kIdVmulpd, V(3), lv, Source(b, j, V(3)));
            A.emit(Id::kIdVmulpd, made, rv, Source(a, j, V(0)));
            A.vaddpd(made, made, V(3));
            CheckMade(made, j, checkDerivatives);
            MadeAt(target, j, made);
        }
        const x::Vec made = MadeIn(target, 0);
        A.vmulpd(made, lv, rv);
        ValueCheck(made);
        MadeAt(target, 0, made);
    }

    // Power of TangentOperations.h for an exponent known here.
    void EmitPower(const Operand& a, int target, int exponent, bool checkDerivatives) {
        const int count = std::abs(exponent);
        const double power = exponent;
        const uint64_t one = std::bit_cast<uint64_t>(1.0);
        Load(V(1), a, 0);
        if (count == 0) {
            for (int j = 1; j < W; ++j) {
                Load(V(0), a, j);
                Mul(V(0), V(9));
                CheckMade(V(0), j, checkDerivatives);
                StoreStack(target, j, V(0));
            }
            BroadcastBits(V(0), one);
            StoreStack(target, 0, V(0));
            return;
        }
        // below = 1 * lv * ... * lv (count - 1 factors): 1 * lv is lv itself.
        if (count == 1) {
            BroadcastBits(V(2), one);
        } else {
            Copy(V(2), V(1));
            for (int i = 2; i < count; ++i)
                Mul(V(2), V(1));
        }
        Copy(V(3), V(2));
        Mul(V(3), V(1)); // the product
        ValueCheck(V(3));
        BroadcastBits(V(4), std::bit_cast<uint64_t>(power));
        Mul(V(4), V(2)); // power * below
        if (exponent < 0) {
            ZeroCheck(V(3));
            Copy(V(5), V(3));
            Mul(V(5), V(3));
            Div(V(4), V(5));
        }
        for (int j = 1; j < W; ++j) {
            Load(V(0), a, j);
            Mul(V(0), V(4));
            CheckMade(V(0), j, checkDerivatives);
            StoreStack(target, j, V(0));
        }
        if (exponent > 0) {
            StoreStack(target, 0, V(3));
            return;
        }
        BroadcastBits(V(0), one);
        Div(V(0), V(3));
        ValueCheck(V(0));
        StoreStack(target, 0, V(0));
    }

    // The operand's elements into the target entry's memory, for a call that works on it.
    void MoveIntoTarget(const Operand& a, int target) {
        if (a.What == Operand::Stack && a.Index == target)
            return;
        for (int j = 0; j < W; ++j) {
            Load(V(0), a, j);
            StoreVector(StackElement(target, j), V(0));
        }
    }

    // A call keeps no vector register: the checks so far are tested before it (code of points
    // puts them into the frame's mask instead), and the lanes it gives as failed fail the call
    // (code of points marks them in the mask).
    void BeforeCall() {
        if (IsPoints())
            IntoFrameMask(V(8), TangentPointFrameFailed);
        else
            EmitMaskTest();
        if (Avx)
            A.vzeroupper();
    }
    void AfterCall() {
        if (IsPoints()) {
            if (Block > 0)
                A.shl(x::eax, L * Block);
            A.or_(x::dword_ptr(x::rbp, TangentPointFrameFailed), x::eax);
        } else {
            A.test(x::eax, x::eax);
            A.jnz(Fail);
        }
        MakeConstants();
    }
    // The work space's address of a stack entry (r14 holds the work space's start).
    x::Mem TargetEntry(int target) const { return x::ptr(x::r14, 8 * (target * W) * L); }

    void EmitCalledFunction(const Operand& a, int target, uint32_t number, bool) {
        SpillStack();
        MoveIntoTarget(a, target);
        BeforeCall();
        A.lea(x::rdi, TargetEntry(target));
        A.mov(x::esi, W);
        A.mov(x::edx, L);
        A.mov(x::rcx, Imm(static_cast<uint64_t>(number) | (Wide ? WideFlag : 0)));
        A.mov(x::rax, Imm(reinterpret_cast<uint64_t>(&FunctionOfLanes)));
        A.call(x::rax);
        AfterCall();
        ReloadStack();
    }

    void EmitCalledPower(const Operand& a, const Operand& b, int target, bool) {
        const x::Mem exponents =
            x::qword_ptr(x::r14, 8 * static_cast<int32_t>(Program.StackDepth()) * W * L);
        Load(V(1), b, 0);
        StoreVector(exponents, V(1));
        SpillStack();
        MoveIntoTarget(a, target);
        BeforeCall();
        A.lea(x::rdi, TargetEntry(target));
        A.lea(x::rsi, exponents);
        A.mov(x::edx, W);
        A.mov(x::rcx, Imm(static_cast<uint64_t>(L) | (Wide ? WideFlag : 0)));
        A.mov(x::rax, Imm(reinterpret_cast<uint64_t>(&PowerOfLanes)));
        A.call(x::rax);
        AfterCall();
        ReloadStack();
    }

    static constexpr std::array<x::Gp, 6> Saved = {x::rbp, x::rbx, x::r12, x::r13, x::r14, x::r15};

    x::Assembler& A;
    const TangentProgram& Program;
    int N;
    int K;
    int W;
    int L;
    bool Avx;
    bool Wide;
    const double* Table;
    double* Work;
    int32_t FrameBytes = 8;
    Label Fail;
    Label Pool;
    std::vector<int> Invariants; // of lane code: the slot of each instruction, or -1
    int Blocks = 0;              // of points: their blocks of L lanes (0: code of variables)
    int Block = 0;               // the block being emitted
};

} // namespace

std::size_t TangentWorkSize(const TangentProgram& program, int directions, int lanes) {
    // The stack, a lane's exponents for a called power, and a slot per invariant instruction.
    std::size_t longest = 0;
    for (const TangentProgram::Formula& formula : program.FormulaCode())
        longest = std::max(longest, formula.Count);
    const auto w = static_cast<std::size_t>(directions + 1);
    return (program.StackDepth() * w + 1 + longest * w) * static_cast<std::size_t>(lanes);
}

TestedLeaves LeavesTestedForNaN(const TangentProgram& program) {
    const int n = program.VarCount();
    const double* table = program.ValueTable();
    TestedLeaves tested;
    tested.Variables.assign(static_cast<std::size_t>(n), false);
    tested.Values.assign(program.ConstSlotCount() + 1, false);
    for (const TangentProgram::Formula& formula : program.FormulaCode()) {
        if (formula.Fails) {
            tested.AlwaysFails = true;
            continue;
        }
        const Instruction* code = program.Code().data() + formula.First;
        for (std::size_t k = 0; k < formula.Count; ++k) {
            const Instruction& in = code[k];
            const auto leaf = [&](uint32_t index, bool isValue) {
                if (!isValue) {
                    if (index < static_cast<uint32_t>(n))
                        tested.Variables[index] = true;
                } else if (index < tested.Values.size()) {
                    tested.Values[index] = true;
                } else if (std::isnan(table[index])) {
                    tested.AlwaysFails = true;
                }
            };
            leaf(in.A, (in.Kinds & TangentProgram::ValueA) != 0);
            if (in.Op != OpFunction && in.Op != OpNeg && in.Op != OpPos)
                leaf(in.B, (in.Kinds & TangentProgram::ValueB) != 0);
        }
    }
    return tested;
}

bool TakesPoints(const TangentProgram& program) {
    if (LeavesTestedForNaN(program).AlwaysFails)
        return false;
    const double* table = program.ValueTable();
    for (const Instruction& in : program.Code()) {
        // A numeral exponent without a rounded value fails every point: the code of variables
        // fails its call there, which code of points cannot take for a lane.
        const bool numeral = in.Op == OpPow && (in.Kinds & TangentProgram::ValueB) != 0 &&
                             static_cast<std::size_t>(in.B) > program.ConstSlotCount();
        if (numeral && !RoundedExponent(table[in.B]))
            return false;
    }
    return true;
}

std::vector<bool> DerivativesCheckedAtOnce(const TangentProgram& program, std::size_t index) {
    const TangentProgram::Formula& formula = program.FormulaCode()[index];
    const Instruction* code = program.Code().data() + formula.First;
    std::vector<bool> atOnce(formula.Count, true);
    // An entry is carried on by the next instruction that reads its position (the stack
    // discipline lets none overwrite it unread), unless that is a power reading it as its
    // exponent.
    for (std::size_t i = 0; i < formula.Count; ++i) {
        const uint32_t position = code[i].Target;
        for (std::size_t later = i + 1; later < formula.Count; ++later) {
            const Instruction& next = code[later];
            const bool readsA = (next.Kinds & TangentProgram::ValueA) == 0 && next.A == position;
            const bool readsB = next.Op != OpFunction && next.Op != OpNeg && next.Op != OpPos &&
                                (next.Kinds & TangentProgram::ValueB) == 0 && next.B == position;
            if (readsA || readsB) {
                atOnce[i] = readsB && next.Op == OpPow;
                break;
            }
            if (next.Target == position)
                break;
        }
    }
    return atOnce;
}

asmjit::Label EmitTangentFormulas(asmjit::x86::Assembler& a, const TangentProgram& program,
                                  const std::vector<int>& formulas, const TangentLayout& layout) {
    return TangentCodeEmitter(a, program, layout, 1).EmitFormulas(formulas);
}

asmjit::Label EmitTangentLanes(asmjit::x86::Assembler& a, const TangentProgram& program, int shape,
                               const uint32_t* blockTable, const TangentLayout& layout) {
    return TangentCodeEmitter(a, program, layout, layout.Lanes).EmitLanes(shape, blockTable);
}

asmjit::Label EmitTangentPoints(asmjit::x86::Assembler& a, const TangentProgram& program,
                                const TangentLayout& layout, int blocks,
                                const std::vector<uint32_t>& testedVariables) {
    return TangentCodeEmitter(a, program, layout, layout.Lanes).EmitPoints(blocks, testedVariables);
}

} // namespace zorv::native
