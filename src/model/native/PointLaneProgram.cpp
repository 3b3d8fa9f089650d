// The code for runs of several points at once, made from the model's formulas as its engine's
// native code is (see model/PointLaneCode.h).

#include "model/PointLaneCode.h"

#include "model/PowerRule.h"
#include "model/native/ExecutableCode.h"
#include "model/native/FormulaPlan.h"
#include "model/native/PointLaneEmitter.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <cstdlib>

namespace zorv {

namespace {

using native::FormulaPlan;
using native::PointLaneEntry;
using native::PointLaneFrame;

int PointLaneWidth(const NativeOptions& options, bool wide) {
    const bool avx2 = asmjit::CpuInfo::host().hasFeature(asmjit::CpuFeatures::X86::kAVX2);
    const int width = options.LaneWidth == 4 || !avx2 ? 4 : 8;
    return wide ? width / 2 : width;
}

// About the operations of a millisecond, a function call counting as CallWork of them and a
// power as the products it may make: a run looks at its stop between pieces, so that a stop
// waits about that long. Code whose one iteration may take longer is not made: such a model's
// points run one by one, where the engine looks at the stop within an iteration.
constexpr long MostPieceWork = 1L << 20;
constexpr long CallWork = 40;
constexpr long MostPieceIterations = 1L << 16;

long IterationWork(const std::vector<FormulaPlan>& plans, int lanes) {
    long work = 1;
    for (const FormulaPlan& plan : plans) {
        for (const native::PlanOp& op : plan.Ops) {
            if (op.Kind == native::OpKind::Pow)
                work += static_cast<long>(LargestPowerCount) * lanes;
            else if (op.Kind == native::OpKind::Func)
                work += CallWork * lanes;
            else
                work += op.Kind == native::OpKind::PowInt ? std::abs(op.Arg) + 1 : 1;
        }
    }
    return work;
}

constexpr long MostWorkOfTwoBlocks = 48;

bool Calls(const std::vector<FormulaPlan>& plans) {
    for (const FormulaPlan& plan : plans) {
        for (const native::PlanOp& op : plan.Ops) {
            if (op.Kind == native::OpKind::Func || op.Kind == native::OpKind::Pow)
                return true;
        }
    }
    return false;
}

class ErrorRecord : public asmjit::ErrorHandler {
public:
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { Failed = true; }
    bool Failed = false;
};

class PointLaneProgram final : public PointLaneCode {
public:
    bool Make(const FormulaSystem& model) {
        Wide = model.IsDouble();
        Vars = model.VarCount;
        Consts =
            Wide ? static_cast<int>(std::max<std::size_t>(model.DoubleConstValues.size(), 1) - 1)
                 : static_cast<int>(std::max<std::size_t>(model.ConstValues.size(), 1) - 1);
        Lanes = PointLaneWidth(model.NativeChoices(), Wide);
        std::vector<FormulaPlan> plans(1);
        for (int var = 1; var <= Vars; ++var) {
            const std::size_t slot = static_cast<std::size_t>(var);
            if (slot >= model.Formulas.size())
                return false;
            static const std::vector<double> none;
            const std::vector<double>* numerals = !Wide ? nullptr
                                                  : slot < model.Numerals.size()
                                                      ? &model.Numerals[slot]
                                                      : &none;
            plans.push_back(native::PlanFormula(model.Formulas[slot], Vars, numerals));
            if (plans.back().AlwaysFails || plans.back().MaxConstIndex > Consts)
                return false;
        }
        // Two registers of points a pass where the formulas are few and call nothing, so that
        // the chains of the two overlap; one where they are long enough to keep the processor
        // busy alone.
        const int registerLanes = Lanes;
        if (IterationWork(plans, 1) <= MostWorkOfTwoBlocks && !Calls(plans))
            Lanes *= 2;
        const long work = IterationWork(plans, Lanes);
        if (work > MostPieceWork)
            return false;
        Piece = static_cast<uint32_t>(std::clamp(MostPieceWork / work, 1L, MostPieceIterations));
        asmjit::CodeHolder code;
        code.init(native::ExecutableCode::Environment());
        ErrorRecord errors;
        code.setErrorHandler(&errors);
        asmjit::x86::Assembler assembler(&code);
        const asmjit::Label entry =
            native::EmitPointLaneCode(assembler, plans, registerLanes, Lanes / registerLanes, Wide);
        if (assembler.finalize() != asmjit::kErrorOk || errors.Failed || !Code.Load(code))
            return false;
        Entry = reinterpret_cast<PointLaneEntry>(reinterpret_cast<uintptr_t>(Code.Base()) +
                                                 code.labelOffsetFromBase(entry));
        return true;
    }

    uint32_t Advance(PointLaneGroup& group, uint32_t iterations) const override {
        PointLaneFrame frame;
        const int newest = group.Newest;
        if (Wide) {
            frame.Source = group.WideState[newest].data();
            frame.Target = group.WideState[1 - newest].data();
            frame.Consts = group.WideConsts.data();
        } else {
            frame.Source = group.State[newest].data();
            frame.Target = group.State[1 - newest].data();
            frame.Consts = group.Consts.data();
        }
        frame.Counter = group.Counter;
        frame.IterationLimit = iterations;
        frame.Active = group.Active;
        Entry(&frame);
        group.Counter = frame.Counter;
        group.Failed = frame.Failed;
        group.Newest = (newest + static_cast<int>(frame.Iterations % 2)) % 2;
        return frame.Iterations;
    }

private:
    native::ExecutableCode Code;
    PointLaneEntry Entry = nullptr;
};

} // namespace

std::unique_ptr<PointLaneCode> MakePointLaneCode(const FormulaSystem& model) {
    if (model.ActiveEngine() != EngineKind::Jit || model.NativeChoices().LaneWidth == 1 ||
        !model.HasRunState())
        return nullptr;
    auto program = std::make_unique<PointLaneProgram>();
    if (!program->Make(model))
        return nullptr;
    return program;
}

} // namespace zorv
