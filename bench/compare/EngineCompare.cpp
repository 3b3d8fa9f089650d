// The engines side by side in one run: steps per second of every engine of this build, of a
// muparser loop over the same formulas and of a hand-written loop of the same float
// arithmetic, with their ratios; then the time to load 1000 and 16000 formulas, compilation
// included, against muparser parsing them.
//
// The engines run as the run dialog and zorv-batch run them: one RunController tick per engine
// call, the run's tests included. muparser computes in double (it is a yardstick of speed,
// not of results); the hand-written loop must end on the engines' bits, which is checked.
//
// Usage: zorv_engine_compare [SECONDS]   (time per measurement, default 0.5)

#include "CompareModels.h"

#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "model/EngineChoice.h"
#include "model/FormulaSystem.h"
#include "model/RunController.h"

#include <muParser.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::bench {
namespace {

double MeasureSeconds = 0.5;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Loaded {
    std::unique_ptr<FormulaSystem> Model;
    InitialState State;
};

std::unique_ptr<Loaded> Load(const CompareModel& m, EngineKind engine) {
    FormulaSystem::SetEngineForNewModels(engine);
    auto loaded = std::make_unique<Loaded>();
    std::istringstream formulas(m.FormulaFile());
    std::ostringstream log;
    loaded->Model = ReadFormulaFile(formulas, log);
    if (!loaded->Model) {
        std::fprintf(stderr, "%s: the formulas did not load\n%s", m.Name.c_str(),
                     log.str().c_str());
        std::exit(1);
    }
    loaded->Model->PrepareRunState();
    loaded->State.AttachModel(*loaded->Model);
    std::istringstream values(m.ValuesFile());
    if (!ReadInitialValues(loaded->State, values) || !loaded->State.AllDefined()) {
        std::fprintf(stderr, "%s: the values did not load\n", m.Name.c_str());
        std::exit(1);
    }
    loaded->Model->ResetToInitialState();
    return loaded;
}

class QuietHooks : public RunHooks {
public:
    void AfterStep() override {}
    bool AskContinue(const RunMessage&) override { return true; }
};

// The model numbers its variables in the order the file first names them, the hand loop in
// the order of the formulas.
bool SameBits(const CompareModel& m, const FormulaSystem& model, const std::vector<float>& state) {
    for (std::size_t i = 0; i < m.Formulas.size(); ++i) {
        const auto name =
            std::find(model.VarNames.begin(), model.VarNames.end(), m.Formulas[i].first);
        if (name == model.VarNames.end())
            return false;
        const float value = model.Values[static_cast<std::size_t>(name - model.VarNames.begin())];
        if (std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(state[i]))
            return false;
    }
    return true;
}

struct EngineRun {
    double StepsPerSecond = 0.0;
    bool SameBitsAsLoop = false;
};

// Ticks in rounds from the initial state; the rate of the best round.
EngineRun RunEngine(const CompareModel& m, EngineKind engine, int64_t stepsPerRound) {
    auto loaded = Load(m, engine);
    FormulaSystem& model = *loaded->Model;
    EngineRun result;
    const std::vector<float> expected = m.HandLoop(stepsPerRound);
    const double until = Now() + MeasureSeconds;
    do {
        model.ResetToInitialState();
        int16_t status = RunStatusValue::None;
        RunController run(model, status);
        QuietHooks hooks;
        const int64_t calls = stepsPerRound / StepBufferCount;
        const double start = Now();
        for (int64_t c = 0; c < calls; ++c) {
            if (run.Tick(hooks)) {
                std::fprintf(stderr, "%s: the run ended after %lld calls\n", m.Name.c_str(),
                             static_cast<long long>(c));
                std::exit(1);
            }
        }
        const double seconds = Now() - start;
        result.StepsPerSecond =
            std::max(result.StepsPerSecond, static_cast<double>(calls * StepBufferCount) / seconds);
        result.SameBitsAsLoop = SameBits(m, model, expected);
    } while (Now() < until);
    return result;
}

double RunHandLoop(const CompareModel& m, int64_t stepsPerRound) {
    double best = 0.0;
    const double until = Now() + MeasureSeconds;
    volatile float sink = 0.0f;
    do {
        const double start = Now();
        const std::vector<float> state = m.HandLoop(stepsPerRound);
        const double seconds = Now() - start;
        sink = sink + state[0];
        best = std::max(best, static_cast<double>(stepsPerRound) / seconds);
    } while (Now() < until);
    return best;
}

// The expression names the identifier as a whole word.
bool Names(const std::string& expression, const std::string& name) {
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = expression.find(name); at != std::string::npos;
         at = expression.find(name, at + 1)) {
        const bool before = at > 0 && isWordChar(expression[at - 1]);
        const std::size_t end = at + name.size();
        const bool after = end < expression.size() && isWordChar(expression[end]);
        if (!before && !after)
            return true;
    }
    return false;
}

// Parsers of up to 100 right-hand sides each evaluate them at once ("f1, f2, ..."); the new
// values are copied into the variables after each step, a simultaneous update as the engines
// make. (muparser refuses longer expressions.)
double RunMuparser(const CompareModel& m, int64_t stepsPerRound) {
    constexpr std::size_t PerParser = 100;
    std::vector<double> values(m.Formulas.size());
    std::vector<double> next(m.Formulas.size());
    std::vector<std::unique_ptr<mu::Parser>> parsers;
    for (std::size_t first = 0; first < m.Formulas.size(); first += PerParser) {
        auto parser = std::make_unique<mu::Parser>();
        const std::size_t last = std::min(first + PerParser, m.Formulas.size());
        for (std::size_t i = 0; i < m.Formulas.size(); ++i) {
            // Only the variables its expressions name: a parser that knows thousands is slow.
            const bool named = std::any_of(
                m.Formulas.begin() + static_cast<std::ptrdiff_t>(first),
                m.Formulas.begin() + static_cast<std::ptrdiff_t>(last),
                [&](const auto& formula) { return Names(formula.second, m.Formulas[i].first); });
            if (named)
                parser->DefineVar(m.Formulas[i].first, &values[i]);
        }
        for (const Named& value : m.Start) {
            const bool isVariable =
                std::any_of(m.Formulas.begin(), m.Formulas.end(),
                            [&](const auto& formula) { return formula.first == value.Name; });
            if (!isVariable)
                parser->DefineConst(value.Name, value.Value);
        }
        std::string all;
        for (std::size_t i = first; i < last; ++i)
            all += (i == first ? "" : ",") + m.Formulas[i].second;
        parser->SetExpr(all);
        // muparser parses at the first evaluation: not part of the steps.
        int count = 0;
        parser->Eval(count);
        parsers.push_back(std::move(parser));
    }
    double best = 0.0;
    const double until = Now() + MeasureSeconds;
    do {
        for (std::size_t i = 0; i < m.Formulas.size(); ++i)
            values[i] = m.StartValue(m.Formulas[i].first);
        const double start = Now();
        for (int64_t s = 0; s < stepsPerRound; ++s) {
            double* out = next.data();
            for (const auto& parser : parsers) {
                int count = 0;
                const double* results = parser->Eval(count);
                out = std::copy(results, results + count, out);
            }
            std::copy(next.begin(), next.end(), values.begin());
        }
        const double seconds = Now() - start;
        best = std::max(best, static_cast<double>(stepsPerRound) / seconds);
    } while (Now() < until);
    return best;
}

std::vector<EngineKind> EnginesHere() {
    std::vector<EngineKind> engines = {EngineKind::Reference, EngineKind::Compiled};
    if (FastestEngine() == EngineKind::Jit)
        engines.push_back(EngineKind::Jit);
    return engines;
}

void CompareSteps() {
    struct Entry {
        CompareModel Model;
        int64_t StepsPerRound;
    };
    const Entry entries[] = {
        {Logistic(), 2'000'000},    {Henon(), 2'000'000},   {PredatorPrey(), 2'000'000},
        {Trigonometric(), 500'000}, {Lattice(1000), 2'000}, {Lattice(10000), 200},
    };
    const std::vector<EngineKind> engines = EnginesHere();
    std::printf("Steps per second (millions); x muparser and x hand loop are rates divided by "
                "theirs\n");
    std::printf("%-22s %10s %10s", "model", "muparser", "hand loop");
    for (EngineKind engine : engines)
        std::printf(" | %-9s %8s %8s", std::string(EngineKindName(engine)).c_str(), "x mup",
                    "x loop");
    std::printf("\n");
    for (const Entry& entry : entries) {
        double muparser = 0.0;
        try {
            muparser = RunMuparser(entry.Model, entry.StepsPerRound);
        } catch (const mu::Parser::exception_type& error) {
            std::fprintf(stderr, "%s: muparser: %s\n", entry.Model.Name.c_str(),
                         error.GetMsg().c_str());
        }
        const double loop = RunHandLoop(entry.Model, entry.StepsPerRound);
        std::printf("%-22s %10.3f %10.3f", entry.Model.Name.c_str(), muparser / 1e6, loop / 1e6);
        bool sameBits = true;
        for (EngineKind engine : engines) {
            const EngineRun run = RunEngine(entry.Model, engine, entry.StepsPerRound);
            sameBits = sameBits && run.SameBitsAsLoop;
            std::printf(" | %9.3f %8.2f %8.2f", run.StepsPerSecond / 1e6,
                        run.StepsPerSecond / muparser, run.StepsPerSecond / loop);
        }
        std::printf("%s\n", sameBits ? "" : "   (the hand loop ended on other bits!)");
        std::fflush(stdout);
    }
}

// "dXi/dt= 1.5*Xi*(1 - Xi) + 0.25*X{i+1};" for i = 1..count.
CompareModel Chain(int count) {
    CompareModel m{"chain", {}, {}, {}};
    for (int i = 1; i <= count; ++i) {
        const std::string x = "X" + std::to_string(i);
        m.Formulas.push_back(
            {x, "1.5*" + x + "*(1 - " + x + ") + 0.25*X" + std::to_string(i % count + 1)});
    }
    return m;
}

double BestLoadSeconds(const std::string& file, EngineKind engine) {
    FormulaSystem::SetEngineForNewModels(engine);
    double best = 1e9;
    const double until = Now() + MeasureSeconds;
    do {
        std::istringstream formulas(file);
        std::ostringstream log;
        const double start = Now();
        const std::unique_ptr<FormulaSystem> model = ReadFormulaFile(formulas, log);
        best = std::min(best, Now() - start);
        if (!model)
            std::exit(1);
    } while (Now() < until);
    return best;
}

// Every right-hand side parsed by muparser; Eval makes it parse and build its byte code.
double BestMuparserParseSeconds(const CompareModel& m) {
    std::vector<double> values(m.Formulas.size(), 0.5);
    mu::Parser parser;
    for (std::size_t i = 0; i < m.Formulas.size(); ++i)
        parser.DefineVar(m.Formulas[i].first, &values[i]);
    double best = 1e9;
    const double until = Now() + MeasureSeconds;
    volatile double sink = 0.0;
    do {
        const double start = Now();
        for (const auto& formula : m.Formulas) {
            parser.SetExpr(formula.second);
            sink = sink + parser.Eval();
        }
        best = std::min(best, Now() - start);
    } while (Now() < until);
    return best;
}

void CompareLoads() {
    std::printf("\nLoading formulas (milliseconds, best of the rounds)\n");
    std::printf("%-8s %10s", "formulas", "muparser");
    const std::vector<EngineKind> engines = EnginesHere();
    for (EngineKind engine : engines)
        std::printf(" %12s", ("load+" + std::string(EngineKindName(engine))).c_str());
    std::printf("\n");
    std::vector<std::vector<double>> times;
    for (int count : {1000, 16000}) {
        const CompareModel chain = Chain(count);
        const std::string file = chain.FormulaFile();
        const double muparser = BestMuparserParseSeconds(chain);
        std::printf("%-8d %10.2f", count, muparser * 1e3);
        std::vector<double> row = {muparser};
        for (EngineKind engine : engines) {
            const double seconds = BestLoadSeconds(file, engine);
            row.push_back(seconds);
            std::printf(" %12.2f", seconds * 1e3);
        }
        std::printf("\n");
        times.push_back(row);
    }
    std::printf("16000 / 1000:   %8.1f", times[1][0] / times[0][0]);
    for (std::size_t k = 1; k < times[0].size(); ++k)
        std::printf(" %12.1f", times[1][k] / times[0][k]);
    std::printf("\nmuparser / load (16000):");
    for (std::size_t k = 1; k < times[1].size(); ++k)
        std::printf(" %s %.2f", std::string(EngineKindName(engines[k - 1])).c_str(),
                    times[1][0] / times[1][k]);
    std::printf("\n");
}

} // namespace
} // namespace zorv::bench

int main(int argc, char** argv) {
    if (argc > 1)
        zorv::bench::MeasureSeconds = std::atof(argv[1]);
    zorv::bench::CompareSteps();
    zorv::bench::CompareLoads();
    return 0;
}
