// Register use: vector registers 0..9 hold the first ten entries of the evaluation stack, one
// lane per formula, deeper entries live in the frame; 10 and 11 are scratch, 12 holds zeros,
// 13 the largest float, 14 the magnitude mask and 15 the lanes that failed so far (with
// AVX-512 the mask is k7, the checks are made by vfpclass, and zmm16..31 hold parts of the shape
// that read no variable). rbp points at the NativeFrame, rbx at the source values, r12 at the
// target, r13 is the block number, r14 points at the block table, r15 at the constants, eax holds
// the block's first variable and, in a gather class, r11 the block's row of the table.
//
// A lane computes exactly what the scalar code computes for its formula: the same operations
// in the same order, each rounded to float, and the same checks, gathered into a mask of the
// lanes that fail. Code for a double-precision model (wide) is the same on doubles: pd instead
// of ps instructions, half as many lanes per register, the frame's double arrays.

#include "model/native/LaneEmitter.h"

#include "model/Functions.h"
#include "model/native/CodeEntry.h"
#include "model/native/LaneFunctions.h"
#include "model/native/NativeFrame.h"
#include "model/native/OperationDispatch.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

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

class LaneCodeEmitter {
public:
    LaneCodeEmitter(x::Assembler& a, const LaneClass& laneClass, const uint32_t* blockTable,
                    int width, bool wide, const AlignedTables* aligned)
        : A(a), Shape(laneClass.Shape), Table(blockTable), Aligned(aligned), Width(width),
          Wide(wide), Avx(width >= (wide ? 4 : 8)), Avx512(width == (wide ? 8 : 16)),
          Size(wide ? 8 : 4), VectorBytes(width * Size), RowBytes(4 * laneClass.RowWords),
          Gather(laneClass.Gather) {
        const FormulaPlan& shape = laneClass.Shape;
        FindInvariants();
        const int homes = std::max(shape.MaxDepth, 1);
        MaskHome = VectorBytes * homes;
        LaneScratch = MaskHome + VectorBytes;
        InvariantMaskSlot = LaneScratch + VectorBytes;
        FirstInvariantSlot = InvariantMaskSlot + VectorBytes;
        EndSlot = FirstInvariantSlot + VectorBytes * static_cast<int>(Invariants.size());
        FrameBytes = FrameBytesFor(EndSlot + 4);
    }

    bool IsWide() const { return Wide; }

    Label Emit() {
        const Label entry = A.newLabel();
        const Label loop = A.newLabel();
        const Label next = A.newLabel();
        const Label exit = A.newLabel();
        const Label slow = A.newLabel();
        A.align(asmjit::AlignMode::kCode, 16);
        A.bind(entry);
        EmitCodeEntry(A, FrameBytes, Wide);
        A.mov(x::r14, Imm(reinterpret_cast<uint64_t>(Table)));
        A.mov(x::r13d, x::esi);
        A.mov(x::dword_ptr(x::rsp, EndSlot), x::edx);
        ChooseAlignedTable();
        MakeConstants();
        A.cmp(x::r13d, x::dword_ptr(x::rsp, EndSlot));
        A.jae(exit);
        LoadBlockBase();
        EmitInvariants();
        LoadRoundedTarget();

        A.align(asmjit::AlignMode::kCode, 16);
        A.bind(loop);
        LoadBlockBase();
        StartBlockFailures();
        EmitBlockBody();
        const int top = Shape.FinalDepth - 1;
        const x::Vec value = InRegister(top, V(10));
        // With AVX-512 the last check's lanes (k1) are tested with the others, not merged.
        const x::KReg failures = Failures;
        const bool lastPending = Pending;
        Pending = false;
        if (Avx512) {
            A.kortestw(failures, lastPending ? x::k1 : failures);
        } else {
            A.emit(Avx ? P(Id::kIdVmovmskps, Id::kIdVmovmskpd)
                       : P(Id::kIdMovmskps, Id::kIdMovmskpd),
                   x::ecx, V(15));
            A.test(x::ecx, x::ecx);
        }
        A.jnz(slow);
        Move(TargetOfBlock(), value);
        if (Wide)
            StoreRoundedBlock(value);
        A.bind(next);
        A.inc(x::r13d);
        A.cmp(x::r13d, x::dword_ptr(x::rsp, EndSlot));
        A.jb(loop);
        A.bind(exit);
        if (Avx)
            A.vzeroupper();
        EmitCodeExit(A, FrameBytes);

        EmitFailedLanes(slow, next, value, failures, lastPending);
        return entry;
    }

private:
    template <typename Emitter> friend void native::EmitPlanBody(Emitter&, const FormulaPlan&);
    template <typename Emitter> friend void native::EmitOperation(Emitter&, const PlanOp&, int);
    template <typename Emitter>
    friend void native::EmitComputation(Emitter&, const PlanOp&, int, int);

    // The parts of the shape that read no variable (numbers, constants, t and what they make)
    // are the same in every lane of every block of a call: they are computed once, before the
    // blocks, with their checks, whose failures every block's mask then starts from. A part
    // is kept in a register above the shape's deepest entry if one is free and the shape
    // makes no call (a call keeps no vector register), otherwise in the frame.
    struct Invariant {
        int First = 0; // the part's operations First..Last
        int Last = 0;
        int Register = -1;
        // The part computed first that is the same operations (whose slot and register it
        // shares), or its own index.
        int Same = 0;
    };

    static bool SameOperation(const PlanOp& a, const PlanOp& b) {
        return a.Kind == b.Kind && a.Arg == b.Arg &&
               std::bit_cast<uint64_t>(a.Number) == std::bit_cast<uint64_t>(b.Number) &&
               a.CheckLeft == b.CheckLeft && a.CheckRight == b.CheckRight &&
               a.ZeroCheckRight == b.ZeroCheckRight && a.NanCheckRight == b.NanCheckRight;
    }
    bool SameParts(const Invariant& a, const Invariant& b) const {
        if (a.Last - a.First != b.Last - b.First)
            return false;
        for (int i = 0; i <= a.Last - a.First; ++i) {
            if (!SameOperation(Shape.Ops[static_cast<std::size_t>(a.First + i)],
                               Shape.Ops[static_cast<std::size_t>(b.First + i)]))
                return false;
        }
        return true;
    }

    void FindInvariants() {
        const std::vector<PlanOp>& ops = Shape.Ops;
        struct Entry {
            int First;
            int Root;
            bool Invariant;
        };
        std::vector<Entry> stack;
        std::vector<std::pair<int, int>> parts;
        const auto keep = [&](const Entry& entry) {
            if (entry.Invariant)
                parts.emplace_back(entry.First, entry.Root);
        };
        for (int i = 0; i < static_cast<int>(ops.size()); ++i) {
            const OpKind kind = ops[static_cast<std::size_t>(i)].Kind;
            const int operands = OperandCount(kind);
            Entry made{i, i, kind != OpKind::Var};
            if (operands > 0) {
                const std::size_t from = stack.size() - static_cast<std::size_t>(operands);
                made.First = stack[from].First;
                for (std::size_t k = from; k < stack.size(); ++k)
                    made.Invariant = made.Invariant && stack[k].Invariant;
                if (!made.Invariant) {
                    for (std::size_t k = from; k < stack.size(); ++k)
                        keep(stack[k]);
                }
                stack.resize(from);
            }
            const bool call = kind == OpKind::Func || kind == OpKind::Pow;
            Calls = Calls || (!made.Invariant && call);
            PartsCall = PartsCall || (made.Invariant && call);
            stack.push_back(made);
        }
        for (const Entry& entry : stack)
            keep(entry);
        std::sort(parts.begin(), parts.end());
        InvariantAt.assign(ops.size(), -1);
        // With AVX-512 the sixteen registers above the SSE and AVX ones.
        int free = Avx512 ? 16 : std::max(Shape.MaxDepth, 1);
        const int lastFree = Avx512 ? 32 : RegisterEntries;
        for (const auto& [first, last] : parts) {
            const int index = static_cast<int>(Invariants.size());
            Invariant part{first, last, -1, index};
            for (const Invariant& earlier : Invariants) {
                if (SameParts(earlier, part)) {
                    part.Same = earlier.Same;
                    break;
                }
            }
            if (part.Same == index)
                part.Register = !Calls && free < lastFree ? free++ : -1;
            InvariantAt[static_cast<std::size_t>(first)] = index;
            Invariants.push_back(part);
        }
    }

    x::Mem InvariantSlot(std::size_t k) const {
        return x::ptr(x::rsp, FirstInvariantSlot + VectorBytes * static_cast<int>(k));
    }
    // Where the body reads the part: its register, or its slot.
    asmjit::Operand InvariantOperand(const Invariant& part) const {
        const Invariant& made = Invariants[static_cast<std::size_t>(part.Same)];
        if (made.Register >= 0)
            return V(made.Register);
        return InvariantSlot(static_cast<std::size_t>(part.Same));
    }

    // Each part from the bottom of the stack, into its register or its slot.
    void EmitInvariants() {
        ClearFailures();
        for (std::size_t k = 0; k < Invariants.size(); ++k) {
            if (Invariants[k].Same != static_cast<int>(k))
                continue;
            int depth = 0;
            for (int i = Invariants[k].First; i <= Invariants[k].Last; ++i) {
                const PlanOp& op = Shape.Ops[static_cast<std::size_t>(i)];
                EmitOperation(*this, op, depth);
                depth += 1 - OperandCount(op.Kind);
            }
            // A part's computation uses no register above the shape's deepest entry, but a
            // call keeps none: parts that call wait in the frame until all are made.
            if (Invariants[k].Register >= 0 && !PartsCall)
                A.emit(Avx ? Id::kIdVmovaps : Id::kIdMovaps, V(Invariants[k].Register), V(0));
            else
                Move(InvariantSlot(k), V(0));
        }
        StoreFailures(InvariantMaskSlot);
        if (Avx512)
            A.kmovw(x::k6, Failures);
        Pending = false;
        for (std::size_t k = 0; k < Invariants.size() && PartsCall; ++k) {
            if (Invariants[k].Register >= 0)
                Move(V(Invariants[k].Register), InvariantSlot(k));
        }
    }

    // Whether the operation at `at` can take its right operand, pushed just before it, where
    // that operand is (a register, or memory with AVX, which reads unaligned operands).
    bool TakesOperandInPlace(int at, const asmjit::Operand& operand) const {
        if (at >= static_cast<int>(Shape.Ops.size()) || (operand.isMem() && !Avx))
            return false;
        return IsArithmetic(Shape.Ops[static_cast<std::size_t>(at)].Kind);
    }

    // The shape's operations for one block: each invariant part taken as computed, and a
    // variable or invariant part that is the right operand of an arithmetic operation read by
    // that operation where it is (a variable at its distance from the block's cells).
    void EmitBlockBody() {
        int depth = 0;
        for (int i = 0; i < static_cast<int>(Shape.Ops.size()); ++i) {
            const PlanOp& op = Shape.Ops[static_cast<std::size_t>(i)];
            const int k = InvariantAt[static_cast<std::size_t>(i)];
            int pushedLast = -1;
            asmjit::Operand pushed;
            if (k >= 0) {
                const Invariant& part = Invariants[static_cast<std::size_t>(k)];
                pushed = InvariantOperand(part);
                pushedLast = part.Last;
            } else if (op.Kind == OpKind::Var && !Gather) {
                pushed = VariableAt(op.Arg);
                pushedLast = i;
            }
            if (pushedLast >= 0 && TakesOperandInPlace(pushedLast + 1, pushed)) {
                InPlace = pushed;
                InPlaceEntry = depth;
                EmitOperation(*this, Shape.Ops[static_cast<std::size_t>(pushedLast + 1)],
                              depth + 1);
                InPlaceEntry = -1;
                i = pushedLast + 1;
                continue;
            }
            if (k >= 0 && pushed.isReg() && IsRegister(depth)) {
                Virtual[depth] = static_cast<int>(pushed.id());
                i = pushedLast;
                ++depth;
                continue;
            }
            if (k >= 0) {
                const x::Vec target = IsRegister(depth) ? V(depth) : V(10);
                if (pushed.isReg())
                    A.emit(Avx ? Id::kIdVmovaps : Id::kIdMovaps, target, pushed);
                else
                    Move(target, pushed);
                StoreIfHome(depth, target);
                i = pushedLast;
                ++depth;
                continue;
            }
            if (!IsLeaf(op.Kind) && !IsArithmetic(op.Kind))
                MakeReal(0, depth);
            EmitOperation(*this, op, depth);
            depth += 1 - OperandCount(op.Kind);
            ForgetVirtual(depth); // popped
        }
        for (int entry : Shape.FinalChecks)
            EmitFiniteCheck(entry);
        MakeReal(0, depth);
    }

    static bool IsArithmetic(OpKind kind) {
        return kind == OpKind::Add || kind == OpKind::Sub || kind == OpKind::Mul ||
               kind == OpKind::Div;
    }
    // The virtual entries first..end - 1 moved into their own registers.
    void MakeReal(int first, int end) {
        for (int entry = first; entry < std::min(end, RegisterEntries); ++entry) {
            if (Virtual[entry] < 0)
                continue;
            A.emit(Avx ? Id::kIdVmovaps : Id::kIdMovaps, V(entry), V(Virtual[entry]));
            Virtual[entry] = -1;
        }
    }
    // Entries from `depth` up are no longer on the stack.
    void ForgetVirtual(int depth) {
        for (int entry = std::max(depth, 0); entry < RegisterEntries; ++entry)
            Virtual[entry] = -1;
    }

    x::Mem VariableAt(int distance) const {
        return x::ptr(x::rbx, x::rax, Wide ? 3 : 2, Size * distance);
    }

    // A call over all blocks takes the table whose blocks read their own values as aligned
    // vectors from this call's source.
    void ChooseAlignedTable() {
        if (Aligned == nullptr)
            return;
        const Label chosen = A.newLabel();
        A.cmp(x::edx, Imm(AllBlocks));
        A.jne(chosen);
        A.mov(x::r10d, x::ebx);
        A.shr(x::r10d, 4);
        A.and_(x::r10d, VectorBytes / 16 - 1);
        A.mov(x::r11, Imm(reinterpret_cast<uint64_t>(Aligned)));
        A.mov(x::r14, x::qword_ptr(x::r11, x::r10, 3, offsetof(AlignedTables, Blocks)));
        A.mov(x::r10d, x::dword_ptr(x::r11, x::r10, 2, offsetof(AlignedTables, Count)));
        A.mov(x::dword_ptr(x::rsp, EndSlot), x::r10d);
        A.xor_(x::r13d, x::r13d);
        A.bind(chosen);
    }

    x::Vec V(int i) const {
        const auto id = static_cast<uint32_t>(i);
        return Avx512 ? x::Vec(x::zmm(id)) : Avx ? x::Vec(x::ymm(id)) : x::Vec(x::xmm(id));
    }
    // The register of `bytes` at the vector register i.
    static x::Vec Part(const x::Vec& v, int bytes) {
        const uint32_t id = v.id();
        return bytes == 64   ? x::Vec(x::zmm(id))
               : bytes == 32 ? x::Vec(x::ymm(id))
                             : x::Vec(x::xmm(id));
    }

    // The mask of the lanes that failed so far: V(15), or with AVX-512 Failures, which is k6
    // (the invariant parts' failures) until a block's first check ORs its own into k7.
    void ClearFailures() {
        if (Avx512)
            A.kxorw(x::k7, x::k7, x::k7);
        else
            Op3(Id::kIdVxorps, Id::kIdXorps, V(15), V(15), V(15));
        Failures = x::k7;
    }
    // At the frame's offset `at`.
    void StoreFailures(int at) {
        MergePending();
        if (Avx512)
            A.kmovw(x::word_ptr(x::rsp, at), Failures);
        else
            Move(x::ptr(x::rsp, at), V(15));
    }
    void LoadFailures(int at) {
        Pending = false;
        if (Avx512)
            A.kmovw(x::k7, x::word_ptr(x::rsp, at));
        else
            Move(V(15), x::ptr(x::rsp, at));
        Failures = x::k7;
    }
    // A block starts from the invariant parts' failures: with AVX-512 in k6, made again from
    // the frame where a call may have changed it.
    void StartBlockFailures() {
        Pending = false;
        if (!Avx512) {
            LoadFailures(InvariantMaskSlot);
            return;
        }
        if (Calls)
            A.kmovw(x::k6, x::word_ptr(x::rsp, InvariantMaskSlot));
        Failures = x::k6;
    }
    // With AVX-512: the lanes of `value` of the classes (vfpclass) fail.
    void AccumulateClasses(const asmjit::Operand& value, uint32_t classes) {
        asmjit::Operand operand = value;
        if (operand.isMem())
            operand.as<x::Mem>().setSize(64);
        MergePending();
        A.emit(P(Id::kIdVfpclassps, Id::kIdVfpclasspd), x::k1, operand, Imm(classes));
        Pending = true;
    }
    // The last check's lanes, left in k1, into the mask.
    void MergePending() {
        if (!Pending)
            return;
        A.korw(x::k7, Failures, x::k1);
        Failures = x::k7;
        Pending = false;
    }
    static constexpr uint32_t NanClasses = 0x81;       // quiet and signalling NaN
    static constexpr uint32_t NotFiniteClasses = 0x99; // NaN and both infinities
    static constexpr uint32_t ZeroClasses = 0x06;      // both zeros
    static bool IsRegister(int entry) { return entry < RegisterEntries; }
    x::Mem Home(int entry) const { return x::ptr(x::rsp, VectorBytes * entry); }
    x::Mem TargetOfBlock() const { return x::ptr(x::r12, x::rax, Wide ? 3 : 2); }
    // The block's values rounded to float into the float buffer, for whoever reads floats.
    // Code in double keeps the float buffer's address in r8 through the blocks, made again
    // after a call and after a block with failed lanes.
    void LoadRoundedTarget() {
        if (Wide)
            A.mov(x::r8, x::ptr(x::rbp, FrameTarget));
    }
    void StoreRoundedBlock(const x::Vec& value) {
        if (Avx512) {
            A.vcvtpd2ps(x::ymm11, x::zmm(value.id()));
            A.vmovups(x::ptr(x::r8, x::rax, 2), x::ymm11);
        } else if (Avx) {
            A.vcvtpd2ps(x::xmm11, x::ymm(value.id()));
            A.vmovups(x::ptr(x::r8, x::rax, 2), x::xmm11);
        } else {
            A.cvtpd2ps(x::xmm11, x::xmm(value.id()));
            A.movsd(x::qword_ptr(x::r8, x::rax, 2), x::xmm11);
        }
    }
    // The instruction of the precision: on floats, or on doubles.
    Id P(Id single, Id wide) const { return Wide ? wide : single; }
    // Element index of the array at base.
    x::Mem Element(const x::Gp& base, int index) const {
        return Wide ? x::qword_ptr(base, 8 * index) : x::dword_ptr(base, 4 * index);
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

    void LoadBlockBase() {
        if (!Gather) {
            A.mov(x::eax, x::dword_ptr(x::r14, x::r13, 2));
            return;
        }
        A.imul(x::r11d, x::r13d, RowBytes);
        A.add(x::r11, x::r14);
        A.mov(x::eax, x::dword_ptr(x::r11));
    }

    // The variable item's value in every lane, each read at its own index. With AVX, lane by
    // lane inserts into the quarters of 16 bytes: vgatherdps measured slower here than eight
    // loads.
    void EmitGather(const x::Vec& target) {
        const int row = 4 + 4 * Width * GatherItem++;
        auto index = [&](int lane) {
            A.mov(x::r10d, x::dword_ptr(x::r11, row + 4 * lane));
            return Wide ? x::qword_ptr(x::rbx, x::r10, 3) : x::dword_ptr(x::rbx, x::r10, 2);
        };
        if (!Avx && !Wide) {
            const x::Xmm t = x::xmm(target.id());
            auto load = [&](const x::Xmm& into, int lane) { A.movss(into, index(lane)); };
            load(t, 0);
            load(x::xmm10, 1);
            A.unpcklps(t, x::xmm10);
            load(x::xmm10, 2);
            load(x::xmm11, 3);
            A.unpcklps(x::xmm10, x::xmm11);
            A.movlhps(t, x::xmm10);
            return;
        }
        // The lowest quarter in the target, each higher one built in xmm10 and inserted.
        const int perQuarter = Wide ? 2 : 4;
        for (int quarter = 0; quarter < Width / perQuarter; ++quarter) {
            const x::Xmm part = quarter == 0 ? x::xmm(target.id()) : x::xmm10;
            const int first = perQuarter * quarter;
            if (Wide && Avx) {
                A.vmovsd(part, index(first));
                A.vmovhpd(part, part, index(first + 1));
            } else if (Wide) {
                A.movsd(part, index(first));
                A.movhpd(part, index(first + 1));
            } else {
                A.vmovss(part, index(first));
                for (int lane = 1; lane < 4; ++lane)
                    A.vinsertps(part, part, index(first + lane), lane << 4);
            }
            if (quarter == 0)
                continue;
            if (Avx512)
                A.vinsertf32x4(x::zmm(target.id()), x::zmm(target.id()), x::xmm10, quarter);
            else
                A.vinsertf128(x::ymm(target.id()), x::ymm(target.id()), x::xmm10, 1);
        }
    }

    // The bits (32, or 64 when wide) into every lane of d, through r10.
    void Broadcast(const x::Vec& d, uint64_t bits) {
        if (bits == 0) {
            Op3(Id::kIdVxorps, Id::kIdXorps, d, d, d);
            return;
        }
        if (Wide) {
            A.mov(x::r10, Imm(bits));
            const x::Xmm low = x::xmm(d.id());
            if (Avx) {
                A.vmovq(low, x::r10);
                A.vbroadcastsd(Part(d, VectorBytes), low);
            } else {
                A.movq(low, x::r10);
                A.punpcklqdq(low, low);
            }
            return;
        }
        A.mov(x::r10d, static_cast<uint32_t>(bits));
        const x::Xmm low = x::xmm(d.id());
        if (Avx) {
            A.vmovd(low, x::r10d);
            A.vbroadcastss(Part(d, VectorBytes), low);
        } else {
            A.movd(low, x::r10d);
            A.pshufd(low, low, 0);
        }
    }

    void BroadcastFrom(const x::Vec& d, const x::Mem& m) {
        if (Wide) {
            if (Avx) {
                A.vbroadcastsd(Part(d, VectorBytes), m);
            } else {
                const x::Xmm low = x::xmm(d.id());
                A.movsd(low, m);
                A.unpcklpd(low, low);
            }
            return;
        }
        if (Avx) {
            A.vbroadcastss(Part(d, VectorBytes), m);
        } else {
            const x::Xmm low = x::xmm(d.id());
            A.movss(low, m);
            A.shufps(low, low, 0);
        }
    }

    // Made at the start and again after every call.
    void MakeConstants() {
        // AVX-512 code checks by vfpclass, which needs none of them.
        if (Avx512)
            return;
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
        if (entry == InPlaceEntry)
            return InPlace;
        if (IsRegister(entry) && Virtual[entry] >= 0)
            return V(Virtual[entry]);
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
        if (Avx512) {
            AccumulateClasses(Source(entry), NotFiniteClasses);
            return;
        }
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
        if (Avx512) {
            AccumulateClasses(Source(entry), ZeroClasses);
            return;
        }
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
            if (Gather)
                EmitGather(target);
            else
                Move(target, VariableAt(op.Arg));
            break;
        case OpKind::Const:
            BroadcastFrom(target, Element(x::r15, op.Arg));
            break;
        default: // Time
            BroadcastFrom(target, Wide ? x::qword_ptr(x::rbp, FrameWideTime)
                                       : x::dword_ptr(x::rbp, FrameTime));
            break;
        }
        StoreIfHome(entry, target);
    }

    void EmitArithmetic(OpKind kind, int left, int right) {
        // A virtual left entry is read from its holding register, the result made in its own.
        x::Vec l = InRegister(left, V(10));
        x::Vec a = l;
        if (IsRegister(left) && Virtual[left] >= 0) {
            a = V(Virtual[left]);
            Virtual[left] = -1;
        }
        switch (kind) {
        case OpKind::Add:
            Op3(P(Id::kIdVaddps, Id::kIdVaddpd), P(Id::kIdAddps, Id::kIdAddpd), l, a,
                Source(right));
            break;
        case OpKind::Sub:
            Op3(P(Id::kIdVsubps, Id::kIdVsubpd), P(Id::kIdSubps, Id::kIdSubpd), l, a,
                Source(right));
            break;
        case OpKind::Mul:
            Op3(P(Id::kIdVmulps, Id::kIdVmulpd), P(Id::kIdMulps, Id::kIdMulpd), l, a,
                Source(right));
            break;
        default: // Div
            Op3(P(Id::kIdVdivps, Id::kIdVdivpd), P(Id::kIdDivps, Id::kIdDivpd), l, a,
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

    // function(x) or PowerValue(x, y) for each lane in turn, on the entries from `first`, or
    // the function's lane form once for all lanes; a call keeps no vector register, so every
    // live entry and the failure mask wait in the frame.
    void EmitCall(const void* function, int first, int operands) {
        for (int entry = 0; entry < std::min(first + operands, RegisterEntries); ++entry)
            Move(Home(entry), V(entry));
        StoreFailures(MaskHome);
        if (Avx)
            A.vzeroupper();
        const LaneFunction lanes = Wide ? nullptr : LaneFormOf(function);
        if (lanes != nullptr) {
            A.lea(x::rdi, Home(first));
            A.mov(x::esi, Width);
            A.mov(x::rax, Imm(reinterpret_cast<uint64_t>(lanes)));
            A.call(x::rax);
        }
        for (int lane = 0; lanes == nullptr && lane < Width; ++lane) {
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
        LoadFailures(MaskHome);
        MakeConstants();
        LoadBlockBase();
        LoadRoundedTarget();
    }

    // The checks of an operation's operands, before it computes.
    void EmitOperandChecks(const PlanOp& op, int left, int right) {
        if (op.CheckLeft)
            EmitFiniteCheck(left);
        if (op.CheckRight)
            EmitFiniteCheck(right);
        if (op.Kind == OpKind::Div)
            EmitZeroCheck(right);
        if (op.NanCheckRight && Avx512) {
            AccumulateClasses(V(right), NanClasses);
        } else if (op.NanCheckRight) {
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

    // A block with a failed lane: the lanes that failed get their flag, the others their value.
    void EmitFailedLanes(const Label& slow, const Label& next, const x::Vec& value,
                         const x::KReg& failures, bool lastPending) {
        const Label lane = A.newLabel();
        const Label failed = A.newLabel();
        const Label laneDone = A.newLabel();
        A.bind(slow);
        if (Avx512 && lastPending) {
            A.korw(x::k7, failures, x::k1);
            A.kmovw(x::ecx, x::k7);
        } else if (Avx512) {
            A.kmovw(x::ecx, failures);
        }
        Move(x::ptr(x::rsp, LaneScratch), value);
        A.mov(x::r8, x::ptr(x::rbp, FrameUndefined));
        // The lanes before the end of the block before it were told by the blocks before it
        // (blocks ascend, so the ends do).
        const Label lanesFrom = A.newLabel();
        A.xor_(x::r9d, x::r9d);
        A.test(x::r13d, x::r13d);
        A.jz(lanesFrom);
        A.lea(x::r10d, x::ptr(x::r13, -1));
        A.imul(x::r10d, x::r10d, RowBytes);
        A.mov(x::r10d, x::dword_ptr(x::r14, x::r10));
        A.add(x::r10d, Width);
        A.sub(x::r10d, x::eax);
        A.jle(lanesFrom);
        A.mov(x::r9d, x::r10d);
        A.bind(lanesFrom);
        A.bind(lane);
        A.lea(x::r11, x::ptr(x::rax, x::r9));
        A.bt(x::ecx, x::r9d);
        A.jc(failed);
        if (Wide) {
            A.mov(x::r10, x::qword_ptr(x::rsp, x::r9, 3, LaneScratch));
            A.mov(x::qword_ptr(x::r12, x::r11, 3), x::r10);
            if (Avx)
                A.vcvtsd2ss(x::xmm11, x::xmm11, x::qword_ptr(x::rsp, x::r9, 3, LaneScratch));
            else
                A.cvtsd2ss(x::xmm11, x::qword_ptr(x::rsp, x::r9, 3, LaneScratch));
            A.mov(x::r10, x::ptr(x::rbp, FrameTarget));
            if (Avx)
                A.vmovss(x::dword_ptr(x::r10, x::r11, 2), x::xmm11);
            else
                A.movss(x::dword_ptr(x::r10, x::r11, 2), x::xmm11);
        } else {
            A.mov(x::r10d, x::dword_ptr(x::rsp, x::r9, 2, LaneScratch));
            A.mov(x::dword_ptr(x::r12, x::r11, 2), x::r10d);
        }
        A.jmp(laneDone);
        A.bind(failed);
        A.cmp(x::byte_ptr(x::r8, x::r11), 0);
        A.sete(x::r10b);
        A.movzx(x::r10d, x::r10b);
        A.add(x::dword_ptr(x::rbp, FrameNewlyUndefined), x::r10d);
        A.mov(x::byte_ptr(x::r8, x::r11), 1);
        A.mov(x::dword_ptr(x::rbp, FrameFailed), 1);
        A.bind(laneDone);
        A.inc(x::r9d);
        A.cmp(x::r9d, Width);
        A.jb(lane);
        LoadRoundedTarget();
        A.jmp(next);
    }

    x::Assembler& A;
    const FormulaPlan& Shape;
    const uint32_t* Table;
    const AlignedTables* Aligned;
    int Width;
    bool Wide;
    bool Avx;
    bool Avx512; // the failed lanes gather in k7, and zmm16.. hold invariant parts
    int Size;    // bytes of a lane
    int VectorBytes;
    int RowBytes;
    bool Gather;
    int GatherItem = 0;
    int MaskHome = 0;
    int LaneScratch = 0;
    int InvariantMaskSlot = 0;
    int FirstInvariantSlot = 0;
    std::vector<Invariant> Invariants;
    std::vector<int> InvariantAt; // per operation: the invariant part it begins, or -1
    bool Calls = false;           // the blocks' code calls functions
    bool PartsCall = false;       // the invariant parts do
    x::KReg Failures = x::k7;
    bool Pending = false; // with AVX-512: a check's lanes in k1, not yet in Failures
    // The register entries that are, until an operation needs them in their own register,
    // the register holding an invariant part (or -1).
    int Virtual[RegisterEntries] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The right operand of the operation being emitted where it is, not on the stack.
    asmjit::Operand InPlace;
    int InPlaceEntry = -1;
    int EndSlot = 0;
    int FrameBytes = 0;
};

} // namespace

Label EmitLaneCode(x::Assembler& a, const LaneClass& laneClass, const uint32_t* blockTable,
                   int width, bool wide, const AlignedTables* aligned) {
    LaneCodeEmitter emitter(a, laneClass, blockTable, width, wide, aligned);
    return emitter.Emit();
}

} // namespace zorv::native
