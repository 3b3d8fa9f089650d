// The choice of engine: which engine runs here, which program a model's steps run, and when
// it is made.

#include "model/EngineSelection.h"

#include "model/CompiledProgram.h"
#include "model/FormulaSystem.h"

#include <new>
#include <vector>

namespace zorv {

namespace {

bool NativeCodeAvailable() {
    FormulaSystem probe;
    probe.VarCount = 1;
    probe.VarNames = {"T", "X"};
    probe.Formulas.emplace_back(0);
    CodeList formula(1);
    formula.Push(CodeItem::MakeIndexed('v', 1));
    probe.Formulas.push_back(std::move(formula));
    return MakeNativeProgram(probe, {}) != nullptr;
}

// A program too large for the memory left is no program: the next engine down runs, at
// worst the reference, which needs nothing more than the model.
template <typename Maker>
std::shared_ptr<const StepProgram> TryToMake(Maker make, const FormulaSystem& model) {
    try {
        return std::shared_ptr<const StepProgram>(make(model));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

template <typename Real> bool MakeScratch(std::vector<Real>& scratch, std::size_t size) {
    try {
        scratch.assign(size, Real(0));
        return true;
    } catch (const std::bad_alloc&) {
        scratch.clear();
        return false;
    }
}

} // namespace

EngineKind FastestEngine() {
    static const EngineKind fastest =
        NativeCodeAvailable() ? EngineKind::Jit : EngineKind::Compiled;
    return fastest;
}

EngineKind EngineAskedFor(const EngineOptions& options) {
    return options.Kind.value_or(FastestEngine());
}

EngineKind EngineThatRuns(EngineKind kind) {
    return kind == EngineKind::Jit ? FastestEngine() : kind;
}

#if !ZORV_HAS_NATIVE
// This build has no code generator (another processor, or none found when it was configured).

std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem&, const NativeOptions&) {
    return nullptr;
}

NativeChoice ChoiceOf(const StepProgram&) {
    return {};
}

#endif

void FormulaSystem::SelectEngine(EngineKind kind, const NativeOptions& native) {
    // The old program goes first, so that its memory can serve the new one.
    Program.reset();
    ProgramScratch.clear();
    DoubleProgramScratch.clear();
    std::shared_ptr<const StepProgram> program;
    EngineKind active = EngineKind::Reference;
    if (kind == EngineKind::Jit) {
        program = TryToMake(
            [&native](const FormulaSystem& model) { return MakeNativeProgram(model, native); },
            *this);
        active = EngineKind::Jit;
    }
    if (kind != EngineKind::Reference && program == nullptr) {
        program = TryToMake(MakeCompiledProgram, *this);
        active = EngineKind::Compiled;
    }
    if (program != nullptr &&
        !(program->UsesDoubleScratch() ? MakeScratch(DoubleProgramScratch, program->ScratchSize())
                                       : MakeScratch(ProgramScratch, program->ScratchSize())))
        program.reset();
    if (program == nullptr)
        active = EngineKind::Reference;
    Program = std::move(program);
    Engine = active;
    Native = native;
    ProgramVarCount = VarCount;
    ProgramFormulaCount = Formulas.size();
    LastCallTally = CallTally{};
}

} // namespace zorv
