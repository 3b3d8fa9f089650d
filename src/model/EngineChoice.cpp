/*
 * Settles which engine runs by trying to make native code for a one-variable model whose formula
 * is just that variable; the outcome decides both the default engine and what a request for Jit
 * becomes.
 */
#include "model/EngineChoice.h"

#include "model/FormulaSystem.h"
#include "model/NativeProgram.h"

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

} // namespace

EngineKind FastestEngine() {
    // A function-local static, so the probe runs at the first call only.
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

} // namespace zorv
