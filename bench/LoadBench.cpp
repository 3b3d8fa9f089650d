// Loading a formula file must grow linearly with the file: compare the time per file of
// 1000 and 16000 formulas (about 16 times as long). With a sink for the findings (as the
// simulator and zorv-batch read), the lint of every formula and name stays linear too.

#include "files/FormulaFileParser.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// "dXi/dt= 1.5*Xi*(1-Xi) + 0.25*X{i+1};" for i = 1..count: count identifiers, all variables,
// each met first in its own header and used again by the formula before it.
std::string LogisticChain(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const std::string x = "X" + std::to_string(i);
        const std::string next = "X" + std::to_string(i % count + 1);
        text += "d" + x + "/dt= 1.5*" + x + "*(1-" + x + ") + 0.25*" + next + ";\n";
    }
    return text;
}

// The same shape with two named constants, as many formulas as the identifier limit allows.
std::string LogisticChainWithConstants(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const std::string x = "X" + std::to_string(i);
        const std::string next = "X" + std::to_string(i % count + 1);
        text += "d" + x + "/dt= a*" + x + "*(1-" + x + ") + b*" + next + ";\n";
    }
    return text;
}

void Load(benchmark::State& state, const std::string& file, int formulas, bool withSink = false) {
    for (auto _ : state) {
        std::istringstream formulaFile(file);
        std::ostringstream log;
        zorv::Diagnostics sink;
        auto model = zorv::ReadFormulaFile(formulaFile, log, withSink ? &sink : nullptr);
        if (!model || model->VarCount != formulas) {
            state.SkipWithError("the generated file did not load");
            break;
        }
        benchmark::DoNotOptimize(model);
    }
    state.SetItemsProcessed(state.iterations() * formulas);
    state.counters["lines"] = formulas;
}

void BM_LoadFormulas(benchmark::State& state) {
    const int formulas = static_cast<int>(state.range(0));
    Load(state, LogisticChain(formulas), formulas);
}
BENCHMARK(BM_LoadFormulas)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_LoadFormulasWithConstants(benchmark::State& state) {
    const int formulas = static_cast<int>(state.range(0));
    Load(state, LogisticChainWithConstants(formulas), formulas);
}
BENCHMARK(BM_LoadFormulasWithConstants)->Arg(1000)->Arg(15998)->Unit(benchmark::kMillisecond);

void BM_LoadFormulasWithDiagnostics(benchmark::State& state) {
    const int formulas = static_cast<int>(state.range(0));
    Load(state, LogisticChainWithConstants(formulas), formulas, true);
}
BENCHMARK(BM_LoadFormulasWithDiagnostics)->Arg(1000)->Arg(15998)->Unit(benchmark::kMillisecond);

} // namespace
