// Register use: vector registers 0..9 hold the first ten entries of the evaluation stack, a
// lane per point, deeper entries live in the frame; 10 and 11 are scratch, 12 holds zeros, 13
// the largest float, 14 the magnitude mask and 15 the lanes that failed in this iteration.
// A group of points may be several registers wide (blocks), each variable's values one row of
// them. rbp points at the PointLaneFrame, rbx at the state read, r12 at the state written, r15 at
// the constants, r13 counts the iterations made.
//
// A lane computes exactly what the scalar code computes for its point: the same operations in
// the same order, each rounded to the model's precision, and the same checks, gathered into a
// mask of the lanes that fail. The operations and checks are those of the code for lattices
// (LaneEmitter); only where the operands live differs: every variable and constant is a vector
// of its own, one per point.

#include "model/native/PointLaneEmitter.h"

#include "model/native/CodeEntry.h"
#include "model/native/OperationDispatch.h"

#include <algorithm>
#include <bit>

namespace zorv::native {

namespace {

namespace x = asmjit::x86;
using asmjit::Imm;
using asmjit::Label;
using Id = x::Inst::Id;

constexpr int RegisterEntries = 10;
constexpr uint32_t MagnitudeMask = 0x7fffffffu;
constexpr uint32_t LargestFloat = 0x7f7fffffu;
constexpr uint32_t SignBit = 0x80000000u;
constexpr uint32_t One = 0x3f800000u;
constexpr uint64_t WideMagnitudeMask = 0x7fffffffffffffffu;
constexpr uint64_t WideLargest = 0x7fefffffffffffffu;
constexpr uint64_t WideSignBit = 0x8000000000000000u;
constexpr uint64_t WideOne = 0x3ff0000000000000u;
// Compare predicates: equal (ordered), and not-less-or-equal, which holds for NaN.
constexpr int CompareEqual = 0;
constexpr int CompareNotLessEqual = 6;
constexpr int CompareUnordered = 3;

class PointLaneEmitter {
public:
    PointLaneEmitter(x::Assembler& a, const std::vector<FormulaPlan>& plans, int width, int blocks,
                     bool wide)
        : A(a), Plans(plans), Width(width), Blocks(blocks), Wide(wide),
          Avx(width == (wide ? 4 : 8)), Size(wide ? 8 : 4), VectorBytes(width * Size),
          RowBytes(VectorBytes * blocks) {
        int deepest = 1;
        for (std::size_t var = 1; var < plans.size(); ++var) {
            deepest = std::max(deepest, plans[var].MaxDepth);
            for (const PlanOp& op : plans[var].Ops)
                ReadsTime = ReadsTime || op.Kind == OpKind::Time;
        }
        MaskHome = VectorBytes * deepest;
        FrameBytes = FrameBytesFor(MaskHome + VectorBytes);
    }

    bool IsWide() const { return Wide; }

    Label Emit() {
        const Label entry = A.newLabel();
        const Label loop = A.newLabel();
        const Label failed = A.newLabel();
        const Label exit = A.newLabel();
        A.align(asmjit::AlignMode::kCode, 16);
        A.bind(entry);
        for (const x::Gp& reg : SavedRegisters)
            A.push(reg);
        A.sub(x::rsp, FrameBytes);
        A.mov(x::rbp, x::rdi);
        A.mov(x::rbx, x::ptr(x::rbp, PointFrameSource));
        A.mov(x::r12, x::ptr(x::rbp, PointFrameTarget));
        A.mov(x::r15, x::ptr(x::rbp, PointFrameConsts));
        A.xor_(x::r13d, x::r13d);
        A.mov(x::dword_ptr(x::rbp, PointFrameFailed), 0);
        MakeConstants();
        A.cmp(x::dword_ptr(x::rbp, PointFrameLimit), 0);
        A.je(exit);

        A.align(asmjit::AlignMode::kCode, 16);
        A.bind(loop);
        if (ReadsTime)
            EmitTime();
        // The blocks one after another: nothing of one waits for the other, so the processor
        // overlaps their chains of operations.
        for (int block = 0; block < Blocks; ++block) {
            BlockOffset = VectorBytes * block;
            Op3(Id::kIdVxorps, Id::kIdXorps, V(15), V(15), V(15));
            for (std::size_t var = 1; var < Plans.size(); ++var) {
                const FormulaPlan& plan = Plans[var];
                EmitPlanBody(*this, plan);
                const x::Vec value = InRegister(plan.FinalDepth - 1, V(10));
                Move(x::ptr(x::r12, RowBytes * static_cast<int>(var) + BlockOffset), value);
            }
            const x::Gp mask = block == 0 ? x::ecx : x::edx;
            A.emit(Avx ? P(Id::kIdVmovmskps, Id::kIdVmovmskpd)
                       : P(Id::kIdMovmskps, Id::kIdMovmskpd),
                   mask, V(15));
            if (block > 0) {
                A.shl(x::edx, Width * block);
                A.or_(x::ecx, x::edx);
            }
        }
        A.and_(x::ecx, x::dword_ptr(x::rbp, PointFrameActive));
        A.inc(x::r13d);
        A.xchg(x::rbx, x::r12);
        A.test(x::ecx, x::ecx);
        A.jnz(failed);
        A.cmp(x::r13d, x::dword_ptr(x::rbp, PointFrameLimit));
        A.jb(loop);
        A.jmp(exit);
        A.bind(failed);
        A.mov(x::dword_ptr(x::rbp, PointFrameFailed), x::ecx);
        A.bind(exit);
        A.mov(x::dword_ptr(x::rbp, PointFrameIterations), x::r13d);
        // The counter advanced once per iteration, modulo 2^32.
        A.add(x::dword_ptr(x::rbp, PointFrameCounter), x::r13d);
        // The newest state is the one the next iteration would read.
        A.mov(x::ptr(x::rbp, PointFrameSource), x::rbx);
        A.mov(x::ptr(x::rbp, PointFrameTarget), x::r12);
        if (Avx)
            A.vzeroupper();
        EmitCodeExit(A, FrameBytes);
        return entry;
    }

private:
    template <typename Emitter> friend void native::EmitPlanBody(Emitter&, const FormulaPlan&);
    template <typename Emitter> friend void native::EmitOperation(Emitter&, const PlanOp&, int);
    template <typename Emitter>
    friend void native::EmitComputation(Emitter&, const PlanOp&, int, int);

    x::Vec V(int i) const {
        return Avx ? x::Vec(x::ymm(static_cast<uint32_t>(i)))
                   : x::Vec(x::xmm(static_cast<uint32_t>(i)));
    }
    static bool IsRegister(int entry) { return entry < RegisterEntries; }
    x::Mem Home(int entry) const { return x::ptr(x::rsp, VectorBytes * entry); }
    // The instruction of the precision: on floats, or on doubles.
    Id P(Id single, Id wide) const { return Wide ? wide : single; }

    // The iteration's time: the step counter after it, converted as the engine converts it.
    void EmitTime() {
        A.mov(x::ecx, x::dword_ptr(x::rbp, PointFrameCounter));
        A.lea(x::ecx, x::ptr(x::rcx, x::r13, 0, 1));
        if (Avx) {
            A.vxorps(x::xmm10, x::xmm10, x::xmm10);
            if (Wide) {
                A.vcvtsi2sd(x::xmm10, x::xmm10, x::ecx);
                A.vmovsd(x::qword_ptr(x::rbp, PointFrameWideTime), x::xmm10);
            } else {
                A.vcvtsi2ss(x::xmm10, x::xmm10, x::ecx);
                A.vmovss(x::dword_ptr(x::rbp, PointFrameTime), x::xmm10);
            }
            return;
        }
        A.xorps(x::xmm10, x::xmm10);
        if (Wide) {
            A.cvtsi2sd(x::xmm10, x::ecx);
            A.movsd(x::qword_ptr(x::rbp, PointFrameWideTime), x::xmm10);
        } else {
            A.cvtsi2ss(x::xmm10, x::ecx);
            A.movss(x::dword_ptr(x::rbp, PointFrameTime), x::xmm10);
        }
    }

    // d = a op b: three operands with AVX; with SSE, d is a first.
    void Op3(Id avx, Id sse, const x::Vec& d, const x::Vec& a, const asmjit::Operand& b) {
        if (Avx) {
            A.emit(avx, d, a, b);
            return;
        }
        if (d.id() != a.id())
            A.emit(Id::kIdMovaps, d, a);
        A.emit(sse, d, b);
    }
    void Move(const asmjit::Operand& d, const asmjit::Operand& s) {
        A.emit(Avx ? Id::kIdVmovups : Id::kIdMovups, d, s);
    }

    // The bits (32, or 64 when wide) into every lane of d, through r10.
    void Broadcast(const x::Vec& d, uint64_t bits) {
        if (bits == 0) {
            Op3(Id::kIdVxorps, Id::kIdXorps, d, d, d);
            return;
        }
        const x::Xmm low = x::xmm(d.id());
        if (Wide) {
            A.mov(x::r10, Imm(bits));
            if (Avx) {
                A.vmovq(low, x::r10);
                A.vbroadcastsd(x::ymm(d.id()), low);
            } else {
                A.movq(low, x::r10);
                A.punpcklqdq(low, low);
            }
            return;
        }
        A.mov(x::r10d, static_cast<uint32_t>(bits));
        if (Avx) {
            A.vmovd(low, x::r10d);
            A.vbroadcastss(x::ymm(d.id()), low);
        } else {
            A.movd(low, x::r10d);
            A.pshufd(low, low, 0);
        }
    }

    void BroadcastFrom(const x::Vec& d, const x::Mem& m) {
        const x::Xmm low = x::xmm(d.id());
        if (Wide) {
            if (Avx) {
                A.vbroadcastsd(x::ymm(d.id()), m);
            } else {
                A.movsd(low, m);
                A.unpcklpd(low, low);
            }
            return;
        }
        if (Avx) {
            A.vbroadcastss(x::ymm(d.id()), m);
        } else {
            A.movss(low, m);
            A.shufps(low, low, 0);
        }
    }

    // Made at the start and again after every call.
    void MakeConstants() {
        Broadcast(V(12), 0);
        Broadcast(V(13), Wide ? WideLargest : LargestFloat);
        Broadcast(V(14), Wide ? WideMagnitudeMask : MagnitudeMask);
    }

    x::Vec InRegister(int entry, const x::Vec& scratch) {
        if (IsRegister(entry))
            return V(entry);
        Move(scratch, Home(entry));
        return scratch;
    }
    asmjit::Operand Source(int entry) const {
        if (IsRegister(entry))
            return V(entry);
        return Home(entry);
    }
    void StoreIfHome(int entry, const x::Vec& value) {
        if (!IsRegister(entry))
            Move(Home(entry), value);
    }

    void Accumulate(const x::Vec& failed) { Op3(Id::kIdVorps, Id::kIdOrps, V(15), V(15), failed); }

    void EmitFiniteCheck(int entry) {
        const x::Vec magnitude = V(11);
        if (Avx) {
            A.emit(Id::kIdVandps, magnitude, V(14), Source(entry));
            A.emit(P(Id::kIdVcmpps, Id::kIdVcmppd), magnitude, magnitude, V(13),
                   CompareNotLessEqual);
        } else {
            A.emit(Id::kIdMovaps, magnitude, Source(entry));
            A.emit(Id::kIdAndps, magnitude, V(14));
            A.emit(P(Id::kIdCmpps, Id::kIdCmppd), magnitude, V(13), CompareNotLessEqual);
        }
        Accumulate(magnitude);
    }

    // Either zero fails; a NaN does not.
    void EmitZeroCheck(int entry) {
        const x::Vec zero = V(10);
        if (Avx) {
            A.emit(P(Id::kIdVcmpps, Id::kIdVcmppd), zero, V(12), Source(entry), CompareEqual);
        } else {
            A.emit(Id::kIdMovaps, zero, V(12));
            A.emit(P(Id::kIdCmpps, Id::kIdCmppd), zero, Source(entry), CompareEqual);
        }
        Accumulate(zero);
    }

    void EmitLeaf(const PlanOp& op, int entry) {
        const x::Vec target = IsRegister(entry) ? V(entry) : V(10);
        switch (op.Kind) {
        case OpKind::Real:
            Broadcast(target,
                      Wide ? std::bit_cast<uint64_t>(op.Number) : static_cast<uint32_t>(op.Arg));
            break;
        case OpKind::Var:
            Move(target, x::ptr(x::rbx, RowBytes * op.Arg + BlockOffset));
            break;
        case OpKind::Const:
            Move(target, x::ptr(x::r15, RowBytes * op.Arg + BlockOffset));
            break;
        default: // Time
            BroadcastFrom(target, Wide ? x::qword_ptr(x::rbp, PointFrameWideTime)
                                       : x::dword_ptr(x::rbp, PointFrameTime));
            break;
        }
        StoreIfHome(entry, target);
    }

    void EmitArithmetic(OpKind kind, int left, int right) {
        const x::Vec l = InRegister(left, V(10));
        switch (kind) {
        case OpKind::Add:
            Op3(P(Id::kIdVaddps, Id::kIdVaddpd), P(Id::kIdAddps, Id::kIdAddpd), l, l,
                Source(right));
            break;
        case OpKind::Sub:
            Op3(P(Id::kIdVsubps, Id::kIdVsubpd), P(Id::kIdSubps, Id::kIdSubpd), l, l,
                Source(right));
            break;
        case OpKind::Mul:
            Op3(P(Id::kIdVmulps, Id::kIdVmulpd), P(Id::kIdMulps, Id::kIdMulpd), l, l,
                Source(right));
            break;
        default: // Div
            Op3(P(Id::kIdVdivps, Id::kIdVdivpd), P(Id::kIdDivps, Id::kIdDivpd), l, l,
                Source(right));
            break;
        }
        StoreIfHome(left, l);
    }

    void EmitNegation(int entry) {
        Broadcast(V(11), Wide ? WideSignBit : SignBit);
        const x::Vec value = InRegister(entry, V(10));
        Op3(Id::kIdVxorps, Id::kIdXorps, value, value, V(11));
        StoreIfHome(entry, value);
    }

    // base ^ power as the scalar code multiplies it out, in every lane.
    void EmitMultipliedPower(int entry, int power) {
        const x::Vec value = V(entry);
        const uint64_t one = Wide ? WideOne : One;
        if (power == 0) {
            Broadcast(value, one);
            return;
        }
        A.emit(Avx ? Id::kIdVmovaps : Id::kIdMovaps, V(10), value);
        for (int i = 1; i < std::abs(power); ++i)
            Op3(P(Id::kIdVmulps, Id::kIdVmulpd), P(Id::kIdMulps, Id::kIdMulpd), value, value,
                V(10));
        if (power > 0)
            return;
        EmitFiniteCheck(entry);
        EmitZeroCheck(entry);
        Broadcast(V(10), one);
        Op3(P(Id::kIdVdivps, Id::kIdVdivpd), P(Id::kIdDivps, Id::kIdDivpd), V(10), V(10), value);
        A.emit(Avx ? Id::kIdVmovaps : Id::kIdMovaps, value, V(10));
    }

    // function(x) or PowerValue(x, y) for each lane in turn, on the entries from `first`; a
    // call keeps no vector register, so every live entry and the failure mask wait in the
    // frame.
    void EmitCall(const void* function, int first, int operands) {
        for (int entry = 0; entry < std::min(first + operands, RegisterEntries); ++entry)
            Move(Home(entry), V(entry));
        Move(x::ptr(x::rsp, MaskHome), V(15));
        if (Avx)
            A.vzeroupper();
        for (int lane = 0; lane < Width; ++lane) {
            for (int i = 0; i < operands; ++i) {
                const int at = VectorBytes * (first + i) + Size * lane;
                if (Wide)
                    A.movsd(x::xmm(static_cast<uint32_t>(i)), x::qword_ptr(x::rsp, at));
                else
                    A.movss(x::xmm(static_cast<uint32_t>(i)), x::dword_ptr(x::rsp, at));
            }
            A.mov(x::rax, Imm(reinterpret_cast<uint64_t>(function)));
            A.call(x::rax);
            const int result = VectorBytes * first + Size * lane;
            if (Wide)
                A.movsd(x::qword_ptr(x::rsp, result), x::xmm0);
            else
                A.movss(x::dword_ptr(x::rsp, result), x::xmm0);
        }
        for (int entry = 0; entry < std::min(first + 1, RegisterEntries); ++entry)
            Move(V(entry), Home(entry));
        Move(V(15), x::ptr(x::rsp, MaskHome));
        MakeConstants();
    }

    // The checks of an operation's operands, before it computes.
    void EmitOperandChecks(const PlanOp& op, int left, int right) {
        if (op.CheckLeft)
            EmitFiniteCheck(left);
        if (op.CheckRight)
            EmitFiniteCheck(right);
        if (op.Kind == OpKind::Div)
            EmitZeroCheck(right);
        if (op.NanCheckRight) {
            const x::Vec unordered = V(11);
            if (Avx) {
                A.emit(P(Id::kIdVcmpps, Id::kIdVcmppd), unordered, V(right), V(right),
                       CompareUnordered);
            } else {
                A.emit(Id::kIdMovaps, unordered, V(right));
                A.emit(P(Id::kIdCmpps, Id::kIdCmppd), unordered, V(right), CompareUnordered);
            }
            Accumulate(unordered);
        }
    }

    x::Assembler& A;
    const std::vector<FormulaPlan>& Plans;
    int Width; // lanes of a register
    int Blocks;
    bool Wide;
    bool Avx;
    int Size; // bytes of a lane
    int VectorBytes;
    int RowBytes;        // of a variable's values, all blocks
    int BlockOffset = 0; // of the block being emitted in a row
    bool ReadsTime = false;
    int MaskHome = 0;
    int FrameBytes = 0;
};

} // namespace

Label EmitPointLaneCode(x::Assembler& a, const std::vector<FormulaPlan>& plans, int width,
                        int blocks, bool wide) {
    PointLaneEmitter emitter(a, plans, width, blocks, wide);
    return emitter.Emit();
}

} // namespace zorv::native
