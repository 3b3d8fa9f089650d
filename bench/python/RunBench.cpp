// The run the Python module makes, in C++ alone: a formula file and a values file loaded by
// the readers, then a run of N steps, timed as the best of several. Prints two lines:
//   engine SECONDS    the engine calls and the run's tests, nothing kept
//   recorded SECONDS  the same run with every state kept, as zorv's Model.run keeps them
// Usage: zorv_run_bench FORMULAS VALUES STEPS [REPEATS]

#include "RecordedRun.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "model/RunController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using zorv::FormulaSystem;

class NoHooks : public zorv::RunHooks {
public:
    void AfterStep() override {}
    bool AskContinue(const zorv::RunMessage&) override { return true; }
};

void RunEngineOnly(FormulaSystem& model, int32_t steps) {
    model.ResetToInitialState();
    int16_t status = 0;
    zorv::RunController run(model, status);
    NoHooks hooks;
    const int32_t start = model.StepCounter;
    while (!run.Tick(hooks) &&
           FormulaSystem::StepsBetween(start, model.StepCounter) < static_cast<uint32_t>(steps)) {
    }
}

double BestSeconds(int repeats, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zorv_run_bench FORMULAS VALUES STEPS [REPEATS]\n");
        return 64;
    }
    std::ifstream formulas(argv[1], std::ios::binary);
    std::ostringstream log;
    auto model = zorv::ReadFormulaFile(formulas, log);
    if (!model) {
        std::fprintf(stderr, "%s: the formula file has errors\n", argv[1]);
        return 1;
    }
    model->PrepareRunState();
    zorv::InitialState state;
    state.AttachModel(*model);
    std::ifstream values(argv[2], std::ios::binary);
    if (!zorv::ReadInitialValues(state, values) || !state.AllDefined()) {
        std::fprintf(stderr, "%s: the values are refused or incomplete\n", argv[2]);
        return 2;
    }
    const int32_t steps = std::stoi(argv[3]);
    const int repeats = argc > 4 ? std::stoi(argv[4]) : 5;
    const double engine = BestSeconds(repeats, [&] { RunEngineOnly(*model, steps); });
    const zorv::python::RunRequest request{steps, steps, true};
    const double recorded = BestSeconds(repeats, [&] {
        const auto run = zorv::python::RecordRun(*model, true, request);
        if (run.States < steps)
            std::fprintf(stderr, "the run ended early\n");
    });
    std::printf("engine %.6f\nrecorded %.6f\n", engine, recorded);
    return 0;
}
