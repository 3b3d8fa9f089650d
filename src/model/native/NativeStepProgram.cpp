#include "model/native/NativeStepProgram.h"

#include "model/CopyEntries.h"
#include "model/FlagCount.h"

#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"
#include "model/PowerRule.h"
#include "model/native/LaneClasses.h"
#include "model/native/LaneEmitter.h"
#include "model/native/PlanEvaluation.h"
#include "model/native/ScalarEmitter.h"
#include "model/native/WorkerPool.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zorv::native {

namespace {

// Formulas per scalar function, and formulas per unit of lane work (in blocks of any width):
// pieces small enough to share among threads, large enough that a call's overhead does not
// count.
constexpr std::size_t ScalarChunk = 256;
constexpr long LaneChunkFormulas = 256;
// An iteration's estimated work (about the operations it performs, a function call counting
// as CallWork) from which threads are chosen: about a millisecond, so that the threads' meeting
// at the end of every iteration costs little even on a busy machine, where a thread may wait
// for the processor. Measured on the lattices: below that, threads won nothing or lost on a
// loaded machine. More than MostChosenThreads seldom pays on a machine that also draws the
// plots.
constexpr long DefaultThreadedWorkFloor = 1000000;
constexpr long CallWork = 40;
constexpr int MostChosenThreads = 4;
// The most work of a unit, a power counting as the products it may make (up to 32767): a call
// looks at its stop between units, so that a stop waits about a millisecond, never a whole
// iteration of a model of many long formulas.
constexpr long MostUnitWork = 1L << 20;

// Lane code in zmm registers uses vfpclass and the logic of floats there (AVX-512 DQ).
int ChosenLaneWidth(int requested) {
    using Features = asmjit::CpuFeatures::X86;
    const asmjit::CpuInfo& cpu = asmjit::CpuInfo::host();
    const bool avx2 = cpu.hasFeature(Features::kAVX2);
    const bool avx512 =
        avx2 && cpu.hasFeature(Features::kAVX512_F) && cpu.hasFeature(Features::kAVX512_DQ);
    if (requested == 1 || requested == 4)
        return requested;
    if (requested != 8 && avx512)
        return 16;
    return avx2 ? 8 : 4;
}

// Lane code calls functions once per lane.
long PlanWork(const FormulaPlan& plan, int lanes) {
    long work = 1;
    for (const PlanOp& op : plan.Ops)
        work += op.Kind == OpKind::Func || op.Kind == OpKind::Pow ? CallWork * lanes : 1;
    return work;
}

long LongestWork(const FormulaPlan& plan, int lanes) {
    long work = 1;
    for (const PlanOp& op : plan.Ops) {
        if (op.Kind == OpKind::Pow)
            work += static_cast<long>(LargestPowerCount) * lanes;
        else if (op.Kind == OpKind::Func)
            work += CallWork * lanes;
        else
            work += op.Kind == OpKind::PowInt ? std::abs(op.Arg) + 1 : 1;
    }
    return work;
}

int ChosenThreads(const NativeOptions& options, long work, std::size_t units) {
    const long floor =
        options.ThreadedWorkFloor >= 0 ? options.ThreadedWorkFloor : DefaultThreadedWorkFloor;
    if (work < floor || units < 2)
        return 1;
    const long cores = std::max(1u, std::thread::hardware_concurrency());
    long threads = options.Threads;
    if (threads <= 0)
        threads = std::min<long>({cores, MostChosenThreads, 1 + work / std::max(floor, 1L)});
    return static_cast<int>(std::min<long>(threads, static_cast<long>(units)));
}

class ErrorRecord : public asmjit::ErrorHandler {
public:
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { Failed = true; }
    bool Failed = false;
};

FormulaPlan FailingPlan() {
    FormulaPlan plan;
    plan.AlwaysFails = true;
    return plan;
}

} // namespace

NativeStepProgram::NativeStepProgram() = default;
NativeStepProgram::~NativeStepProgram() = default;

int NativeStepProgram::ThreadCount() const {
    return Pool ? Pool->ThreadCount() : 1;
}

std::unique_ptr<NativeStepProgram> NativeStepProgram::Make(const FormulaSystem& model,
                                                           const NativeOptions& options) {
    if (model.VarCount < 1)
        return nullptr;
    auto program = std::make_unique<NativeStepProgram>();
    program->VarCount = model.VarCount;
    program->Wide = model.IsDouble();
    // A register holds half as many doubles as floats: 2 lanes with SSE2, 4 with AVX2.
    program->Width = ChosenLaneWidth(options.LaneWidth);
    if (program->Wide && program->Width > 1)
        program->Width /= 2;
    program->Plans.reserve(static_cast<std::size_t>(model.VarCount) + 1);
    program->Plans.push_back(FailingPlan());
    for (int var = 1; var <= model.VarCount; ++var) {
        const std::size_t slot = static_cast<std::size_t>(var);
        const std::vector<double>* numerals =
            program->Wide && slot < model.Numerals.size() ? &model.Numerals[slot] : nullptr;
        static const std::vector<double> none;
        if (program->Wide && numerals == nullptr)
            numerals = &none;
        program->Plans.push_back(slot < model.Formulas.size()
                                     ? PlanFormula(model.Formulas[slot], model.VarCount, numerals)
                                     : FailingPlan());
    }

    std::vector<bool> inLanes;
    std::vector<LaneClass> classes = FindLaneClasses(program->Plans, program->Width, inLanes);

    asmjit::CodeHolder code;
    code.init(ExecutableCode::Environment());
    // An instruction the assembler refuses is a fault of the emitters: no program then.
    ErrorRecord errors;
    code.setErrorHandler(&errors);
    asmjit::x86::Assembler assembler(&code);

    struct PendingUnit {
        asmjit::Label Entry;
        bool Lanes;
        uint32_t Begin;
        uint32_t End;
    };
    std::vector<PendingUnit> pending;
    long work = 0;
    std::vector<PlannedFormula> chunk;
    long chunkWork = 0;
    // A model of a few short formulas, none over lanes, makes its whole call in one piece of
    // code.
    long longest = 0;
    for (int var = 1; var <= model.VarCount; ++var)
        longest += LongestWork(program->Plans[static_cast<std::size_t>(var)], 1);
    const bool wholeCall = classes.empty() && model.VarCount <= static_cast<int>(ScalarChunk) &&
                           longest * StepBufferCount <= MostUnitWork;
    auto flushChunk = [&] {
        if (chunk.empty())
            return;
        pending.push_back(
            {EmitScalarCode(assembler, chunk, wholeCall, program->Wide), false, 0, 0});
        chunk.clear();
        chunkWork = 0;
    };
    for (int var = 1; var <= model.VarCount; ++var) {
        const FormulaPlan& plan = program->Plans[static_cast<std::size_t>(var)];
        if (inLanes[static_cast<std::size_t>(var)]) {
            program->LaneVars.push_back(var);
            continue;
        }
        work += PlanWork(plan, 1);
        const long formulaWork = LongestWork(plan, 1);
        if (!wholeCall && chunkWork + formulaWork > MostUnitWork)
            flushChunk();
        chunk.push_back({var, &plan});
        chunkWork += formulaWork;
        if (chunk.size() == ScalarChunk)
            flushChunk();
    }
    // The whole call once more for calls that start with every variable defined, which make
    // the iterations without a test of the start flags or the constants.
    std::vector<PlannedFormula> all;
    if (wholeCall) {
        for (const PlannedFormula& formula : chunk)
            all.push_back(formula);
    }
    flushChunk();
    if (wholeCall) {
        pending.push_back(
            {EmitScalarCode(assembler, all, true, program->Wide, true, &program->DefinedRunsCalls),
             false, 0, 0});
        for (const PlannedFormula& formula : all)
            program->WholeMaxConstIndex =
                std::max(program->WholeMaxConstIndex, formula.Plan->MaxConstIndex);
    }
    struct LaneWork {
        asmjit::Label Entry;
        uint32_t Blocks;
        long BlockWork;
        uint32_t MostAlignedBlocks; // 0: no aligned tables
    };
    std::vector<LaneWork> laneWork;
    const int laneBytes = program->Wide ? 8 : 4;
    for (LaneClass& laneClass : classes) {
        program->LaneMaxConstIndex =
            std::max(program->LaneMaxConstIndex, laneClass.Shape.MaxConstIndex);
        program->BlockTables.push_back(std::move(laneClass.Blocks));
        // The table's values stay where they are as more tables are added.
        const uint32_t* table = program->BlockTables.back().data();
        const auto tableWords = static_cast<uint32_t>(program->BlockTables.back().size());
        // A distance class's tables for every alignment of the source: 16-byte units modulo
        // the vector's bytes.
        AlignedTables* aligned = nullptr;
        uint32_t mostAligned = 0;
        if (!laneClass.Gather) {
            program->Aligned.push_back(std::make_unique<AlignedTables>());
            aligned = program->Aligned.back().get();
            for (int unit = 0; unit < program->Width * laneBytes / 16; ++unit) {
                program->BlockTables.push_back(
                    AlignedBlocks(laneClass, program->Width, 16 * unit / laneBytes));
                const std::vector<uint32_t>& blocks = program->BlockTables.back();
                aligned->Blocks[unit] = blocks.data();
                aligned->Count[unit] = static_cast<uint32_t>(blocks.size());
                mostAligned = std::max(mostAligned, aligned->Count[unit]);
            }
        }
        const asmjit::Label entry =
            EmitLaneCode(assembler, laneClass, table, program->Width, program->Wide, aligned);
        const uint32_t blocks = tableWords / static_cast<uint32_t>(laneClass.RowWords);
        work += PlanWork(laneClass.Shape, program->Width) * blocks;
        laneWork.push_back(
            {entry, blocks, LongestWork(laneClass.Shape, program->Width), mostAligned});
    }
    // Units of a class's blocks: chunks that threads share, or, for one thread, as many blocks
    // as a stop's wait allows, so that the code's loop runs over all of them in one call:
    // those of its aligned table, where it has them and they are not too many.
    const long sharedBlocks = LaneChunkFormulas / program->Width;
    const auto addLaneUnits = [&laneWork, sharedBlocks](bool forThreads,
                                                        std::vector<PendingUnit>& units) {
        for (const LaneWork& lanes : laneWork) {
            if (!forThreads && lanes.MostAlignedBlocks > 0 &&
                static_cast<long>(lanes.MostAlignedBlocks) * lanes.BlockWork <= MostUnitWork) {
                units.push_back({lanes.Entry, true, 0, AllBlocks});
                continue;
            }
            const long mostBlocks = forThreads ? sharedBlocks : MostUnitWork;
            const auto unitBlocks = static_cast<uint32_t>(
                std::clamp<long>(MostUnitWork / std::max(lanes.BlockWork, 1L), 1, mostBlocks));
            for (uint32_t begin = 0; begin < lanes.Blocks; begin += unitBlocks)
                units.push_back(
                    {lanes.Entry, true, begin, std::min(lanes.Blocks, begin + unitBlocks)});
        }
    };
    std::vector<PendingUnit> shared = pending;
    addLaneUnits(true, shared);
    const int threads = ChosenThreads(options, work, wholeCall ? 0 : shared.size());
    if (threads > 1)
        pending = std::move(shared);
    else
        addLaneUnits(false, pending);
    if (assembler.finalize() != asmjit::kErrorOk || errors.Failed)
        return nullptr;

    if (!program->Code.Load(code))
        return nullptr;
    const void* base = program->Code.Base();
    for (const PendingUnit& unit : pending) {
        const auto address =
            reinterpret_cast<uintptr_t>(base) + code.labelOffsetFromBase(unit.Entry);
        WorkUnit made;
        if (unit.Lanes)
            made.Lanes = reinterpret_cast<LaneCode>(address);
        else
            made.Scalar = reinterpret_cast<ScalarCode>(address);
        made.Begin = unit.Begin;
        made.End = unit.End;
        program->Units.push_back(made);
    }
    if (wholeCall) {
        program->WholeCall = program->Units[0].Scalar;
        program->DefinedWholeCall = program->Units[1].Scalar;
        program->Units.clear();
    }

    if (threads > 1)
        program->Pool = WorkerPool::Make(threads - 1);
    return program;
}

void NativeStepProgram::RunUnits(NativeFrame& frame, bool lanes) const {
    for (const WorkUnit& unit : Units) {
        if (frame.Stopped())
            return;
        if (unit.Scalar)
            unit.Scalar(&frame);
        else if (lanes)
            unit.Lanes(&frame, unit.Begin, unit.End);
    }
}

void NativeStepProgram::EvaluateLaneFormulas(NativeFrame& frame) const {
    for (int var : LaneVars) {
        if (frame.Stopped())
            return;
        const FormulaPlan& plan = Plans[static_cast<std::size_t>(var)];
        float value = 0.0f;
        double wideValue = 0.0;
        const bool evaluated =
            Wide ? EvaluatePlan(plan, frame, wideValue) : EvaluatePlan(plan, frame, value);
        if (evaluated) {
            if (Wide) {
                frame.WideTarget[var] = wideValue;
                frame.Target[var] = static_cast<float>(wideValue);
            } else {
                frame.Target[var] = value;
            }
        } else {
            frame.NewlyUndefined += frame.Undefined[var] == 0;
            frame.Undefined[var] = 1;
            frame.Failed = 1;
        }
    }
}

void NativeStepProgram::RunIteration(NativeFrame& frame, bool lanes) const {
    if (Pool && lanes)
        Pool->Run(Units, frame);
    else
        RunUnits(frame, lanes);
    if (!lanes)
        EvaluateLaneFormulas(frame);
}

void NativeStepProgram::StepWhole(FormulaSystem& model, NativeFrame& frame,
                                  bool undefinedAtStart) const {
    frame.Source = model.PrevValues.data();
    for (std::size_t k = 0; k < StepBufferCount; ++k)
        frame.Targets[k] = model.Buffers[k + 1].data();
    if (Wide) {
        frame.WideSource = model.DoublePrevValues.data();
        for (std::size_t k = 0; k < StepBufferCount; ++k)
            frame.WideTargets[k] = model.DoubleBuffers[k + 1].data();
    }
    frame.Counter = model.StepCounter;
    frame.IterationLimit = undefinedAtStart ? 1 : StepBufferCount;
    // Code of runs of calls makes this one only.
    frame.CallLimit = 1;
    frame.RunStop = nullptr;
    frame.StepLimited = 0;
    (!undefinedAtStart && frame.ConstCount >= WholeMaxConstIndex ? DefinedWholeCall
                                                                 : WholeCall)(&frame);
    model.BufferCount = static_cast<int16_t>(frame.Iterations);
    model.StepCounter = frame.Counter;
}

void NativeStepProgram::FillFrame(FormulaSystem& model, NativeFrame& frame) const {
    frame.Undefined = model.Undefined.data();
    frame.PrevUndefined = model.PrevUndefined.data();
    frame.Consts = model.ConstValues.empty() ? nullptr : model.ConstValues.data();
    frame.ConstCount =
        model.ConstValues.empty() ? 0 : static_cast<int32_t>(model.ConstValues.size() - 1);
    frame.Stop = model.CallStop;
    if (Wide) {
        frame.WideConsts =
            model.DoubleConstValues.empty() ? nullptr : model.DoubleConstValues.data();
        frame.ConstCount = model.DoubleConstValues.empty()
                               ? 0
                               : static_cast<int32_t>(model.DoubleConstValues.size() - 1);
    }
}

void NativeStepProgram::Step(FormulaSystem& model) const {
    // A program serves only the model it was made for; the caller has made its run state.
    if (model.VarCount != VarCount)
        return;
    if (model.IsDouble() != Wide) {
        model.ReferenceStep();
        return;
    }
    const std::size_t entries = static_cast<std::size_t>(VarCount) + 1;
    CopyEntries(model.Values.data(), entries, model.PrevValues.data());
    if (Wide)
        CopyEntries(model.DoubleValues.data(), entries, model.DoublePrevValues.data());
    CopyEntries(model.Undefined.data(), entries, model.PrevUndefined.data());
    const int32_t undefinedBefore = FlagsSet(model.Undefined.data() + 1, entries - 1);
    const bool undefinedAtStart = undefinedBefore > 0;
    NativeFrame frame;
    FillFrame(model, frame);
    // Lane code reads no flags and no constant counts: it runs while none can fail a formula.
    const bool lanes = !undefinedAtStart && frame.ConstCount >= LaneMaxConstIndex;
    model.BufferCount = 0;
    int32_t newlyUndefined = 0;
    bool stop = false;
    if (WholeCall) {
        if (frame.Stopped())
            return;
        StepWhole(model, frame, undefinedAtStart);
        newlyUndefined = static_cast<int32_t>(frame.NewlyUndefined);
        stop = true;
    }
    while (!stop && model.BufferCount < StepBufferCount) {
        ++model.BufferCount;
        model.StepCounter = FormulaSystem::StepsAfter(model.StepCounter, 1);
        const int k = model.BufferCount;
        frame.Source = k == 1 ? model.PrevValues.data()
                              : model.Buffers[static_cast<std::size_t>(k - 1)].data();
        frame.Target = model.Buffers[static_cast<std::size_t>(k)].data();
        frame.Time = static_cast<float>(model.StepCounter);
        if (Wide) {
            frame.WideSource = k == 1 ? model.DoublePrevValues.data()
                                      : model.DoubleBuffers[static_cast<std::size_t>(k - 1)].data();
            frame.WideTarget = model.DoubleBuffers[static_cast<std::size_t>(k)].data();
            frame.WideTime = static_cast<double>(model.StepCounter);
        }
        frame.Failed = 0;
        RunIteration(frame, lanes);
        // A stopped call is abandoned, its iteration unfinished.
        if (frame.Stopped()) {
            model.BufferCount = 0;
            return;
        }
        newlyUndefined += frame.NewlyUndefined;
        frame.NewlyUndefined = 0;
        stop = undefinedAtStart || frame.Failed != 0;
    }
    // The code wrote every value in both precisions.
    CopyEntries(model.Buffers[static_cast<std::size_t>(model.BufferCount)].data(), entries,
                model.Values.data());
    if (Wide)
        CopyEntries(model.DoubleBuffers[static_cast<std::size_t>(model.BufferCount)].data(),
                    entries, model.DoubleValues.data());
    model.LastCallTally =
        FormulaSystem::CallTally{true, undefinedBefore + newlyUndefined, newlyUndefined > 0};
}

// Each call as Step makes it for a model without undefined variables: the values copied to
// PrevValues, ten iterations, the last buffer the values. Between calls only the tests that can
// hold are made: a failed formula ends the calls (its call is the last), and so do the step
// limit and, for a model with restrictions, a restriction no more kept; flags and PrevUndefined
// stay clear throughout.
int32_t NativeStepProgram::StepCalls(FormulaSystem& model, int32_t calls,
                                     const std::atomic<bool>* stop) const {
    // A call that may be stopped midway is left to Step, which abandons it as the model says.
    if (WholeCall == nullptr || model.VarCount != VarCount || model.IsDouble() != Wide ||
        model.CallStop != nullptr)
        return 0;
    if (AnyFlagSet(model.Undefined.data() + 1, static_cast<std::size_t>(VarCount)))
        return 0;
    const std::size_t entries = static_cast<std::size_t>(VarCount) + 1;
    CopyEntries(model.Undefined.data(), entries, model.PrevUndefined.data());
    NativeFrame frame;
    FillFrame(model, frame);
    frame.Source = model.PrevValues.data();
    for (std::size_t k = 0; k < StepBufferCount; ++k)
        frame.Targets[k] = model.Buffers[k + 1].data();
    if (Wide) {
        frame.WideSource = model.DoublePrevValues.data();
        for (std::size_t k = 0; k < StepBufferCount; ++k)
            frame.WideTargets[k] = model.DoubleBuffers[k + 1].data();
    }
    const ScalarCode code = frame.ConstCount >= WholeMaxConstIndex ? DefinedWholeCall : WholeCall;
    const bool limited = model.StepLimitSet;
    const bool restricted = model.RestrictionCount > 0;
    const float* values = model.Values.data();
    const double* wideValues = model.DoubleValues.data();
    // Code that makes the run of calls itself keeps the values in registers from one call to
    // the next and makes the tests between them; the restrictions it leaves to this loop.
    const bool runs = code == DefinedWholeCall && DefinedRunsCalls && !restricted;
    frame.CallLimit = runs ? static_cast<uint32_t>(std::max(calls, 1)) : 1;
    frame.RunStop = stop;
    frame.StepLimited = limited ? 1 : 0;
    frame.StepLimit = model.StepLimit;
    int32_t made = 0;
    for (;;) {
        CopyEntries(values, entries, model.PrevValues.data());
        if (Wide)
            CopyEntries(wideValues, entries, model.DoublePrevValues.data());
        frame.Counter = model.StepCounter;
        frame.IterationLimit = StepBufferCount;
        frame.Failed = 0;
        frame.NewlyUndefined = 0;
        code(&frame);
        made += runs ? static_cast<int32_t>(frame.Calls) : 1;
        model.BufferCount = static_cast<int16_t>(frame.Iterations);
        model.StepCounter = frame.Counter;
        values = model.Buffers[static_cast<std::size_t>(model.BufferCount)].data();
        if (Wide)
            wideValues = model.DoubleBuffers[static_cast<std::size_t>(model.BufferCount)].data();
        if (runs || frame.Failed != 0 || made == calls || StopAsked(stop))
            break;
        if (limited && model.StepCounter >= model.StepLimit)
            break;
        if (restricted) {
            CopyEntries(values, entries, model.Values.data());
            if (Wide)
                CopyEntries(wideValues, entries, model.DoubleValues.data());
            if (model.ExitConditionReached())
                break;
        }
    }
    CopyEntries(values, entries, model.Values.data());
    if (Wide)
        CopyEntries(wideValues, entries, model.DoubleValues.data());
    const auto newlyUndefined = static_cast<int32_t>(frame.NewlyUndefined);
    model.LastCallTally = FormulaSystem::CallTally{true, newlyUndefined, newlyUndefined > 0};
    return made;
}

} // namespace zorv::native

namespace zorv {

std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem& model,
                                               const NativeOptions& options) {
    return native::NativeStepProgram::Make(model, options);
}

NativeChoice ChoiceOf(const StepProgram& program) {
    const auto* native = dynamic_cast<const native::NativeStepProgram*>(&program);
    if (native == nullptr)
        return {};
    return {native->LaneWidth(), native->ThreadCount(), native->LaneFormulaCount()};
}

} // namespace zorv
