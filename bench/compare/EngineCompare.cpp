// The engines side by side in one run: steps per second of every engine of this build, of a
// muparser loop over the same formulas and of a hand-written loop of the same float
// arithmetic, with their ratios; then the time to load 1000 and 16000 formulas, compilation
// included, against muparser parsing them.
//
// The engines run as the run dialog and zorv-batch run them: one RunController tick per engine
// call, the run's tests included. muparser computes in double (it is a yardstick of speed,
// not of results); the hand-written loop must end on the engines' bits, which is checked.
//
// With --whole-process, zorv-batch against muparser whole process against whole process:
// for every model, zorv-batch run on its formula and values files (with the fastest engine,
// then the compiled one) against this program run again as a muparser process that builds
// its parsers from the same formulas, makes the same steps and prints the state, and again as
// a process of the hand-written loop (a C++ -O2 program that makes the steps and prints the
// state). Times are from spawn to exit, start-up and loading included, the medians of rounds
// that alternate the three; the step count, a multiple of ten (zorv-batch steps ten per engine
// call), is chosen so that zorv-batch runs about SECONDS. The goals are zorv-batch at least 3x
// as fast as muparser on every model, and taking at most 1.25x the hand loop's time on the
// small maps: the table says which rows meet them; the exit status does not depend on them.
//
// Usage: zorv_engine_compare [SECONDS]   (time per measurement, default 0.5)
//        zorv_engine_compare --whole-process ZORV_BATCH [SECONDS]   (default 0.15, which keeps
//            the whole run under two minutes: the muparser process takes up to 40 times as long)
//        zorv_engine_compare --muparser-process MODEL STEPS   (a child of --whole-process)
//        zorv_engine_compare --loop-process MODEL STEPS   (the other child of --whole-process)

#include "../ProcessTiming.h"
#include "CompareModels.h"
#include "LatticeVectorLoop.h"

#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"
#include "model/RunController.h"

#include <muParser.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

extern char** environ;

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

std::unique_ptr<Loaded> Load(const CompareModel& m, EngineKind engine,
                             Precision precision = Precision::Single) {
    auto loaded = std::make_unique<Loaded>();
    std::istringstream formulas(m.FormulaFile());
    std::ostringstream log;
    loaded->Model = ReadFormulaFile(formulas, log, nullptr, {engine, {}, precision});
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

// One round of ticks from the initial state; its rate.
double EngineRound(const CompareModel& m, FormulaSystem& model, int64_t stepsPerRound) {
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
    return static_cast<double>(calls * StepBufferCount) / seconds;
}

// Ticks in rounds from the initial state; the rate of the best round.
EngineRun RunEngine(const CompareModel& m, EngineKind engine, int64_t stepsPerRound) {
    auto loaded = Load(m, engine);
    FormulaSystem& model = *loaded->Model;
    EngineRun result;
    const std::vector<float> expected = m.HandLoop(stepsPerRound);
    const double until = Now() + MeasureSeconds;
    do {
        result.StepsPerSecond =
            std::max(result.StepsPerSecond, EngineRound(m, model, stepsPerRound));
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

// The words of an expression: its longest runs of letters and digits. A variable is named
// where a word is its name.
std::vector<std::string> Words(const std::string& expression) {
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    std::vector<std::string> words;
    for (auto at = expression.begin(); at != expression.end();) {
        const auto end = std::find_if_not(at, expression.end(), isWordChar);
        if (end != at)
            words.emplace_back(at, end);
        at = end == expression.end() ? end : end + 1;
    }
    return words;
}

// The model in muparser, as the in-process comparison and the muparser process run it.
// Parsers of up to 100 right-hand sides each evaluate them at once ("f1, f2, ..."); the new
// values are copied into the variables after each step, a simultaneous update as the engines
// make. (muparser refuses longer expressions.) It computes in double.
class MuparserModel {
public:
    // Parses every expression: muparser parses at the first evaluation.
    explicit MuparserModel(const CompareModel& m);
    // The parsers hold the addresses of the values.
    MuparserModel(const MuparserModel&) = delete;
    MuparserModel& operator=(const MuparserModel&) = delete;

    void Restart() { std::copy(Start.begin(), Start.end(), Values.begin()); }
    void Step() {
        double* out = Next.data();
        for (const auto& parser : Parsers) {
            int count = 0;
            const double* results = parser->Eval(count);
            out = std::copy(results, results + count, out);
        }
        std::copy(Next.begin(), Next.end(), Values.begin());
    }
    double Value(std::size_t variable) const { return Values[variable]; }

private:
    std::vector<double> Start;
    std::vector<double> Values;
    std::vector<double> Next;
    std::vector<std::unique_ptr<mu::Parser>> Parsers;
};

MuparserModel::MuparserModel(const CompareModel& m)
    : Values(m.Formulas.size()), Next(m.Formulas.size()) {
    const std::vector<float> start = m.StartState();
    Start.assign(start.begin(), start.end());
    // By hash, not by search: the muparser process builds the parsers of 10000 formulas on
    // the clock.
    std::unordered_map<std::string, std::size_t> variables;
    for (std::size_t i = 0; i < m.Formulas.size(); ++i)
        variables.emplace(m.Formulas[i].first, i);
    std::vector<const Named*> constants;
    for (const Named& value : m.Start) {
        if (!variables.contains(value.Name))
            constants.push_back(&value);
    }
    constexpr std::size_t PerParser = 100;
    for (std::size_t first = 0; first < m.Formulas.size(); first += PerParser) {
        auto parser = std::make_unique<mu::Parser>();
        const std::size_t last = std::min(first + PerParser, m.Formulas.size());
        // Only the variables its expressions name: a parser that knows thousands is slow.
        std::vector<std::size_t> named;
        for (std::size_t i = first; i < last; ++i) {
            for (const std::string& word : Words(m.Formulas[i].second)) {
                if (const auto variable = variables.find(word); variable != variables.end())
                    named.push_back(variable->second);
            }
        }
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        for (std::size_t i : named)
            parser->DefineVar(m.Formulas[i].first, &Values[i]);
        for (const Named* constant : constants)
            parser->DefineConst(constant->Name, constant->Value);
        std::string all;
        for (std::size_t i = first; i < last; ++i)
            all += (i == first ? "" : ",") + m.Formulas[i].second;
        parser->SetExpr(all);
        int count = 0;
        parser->Eval(count);
        Parsers.push_back(std::move(parser));
    }
}

double RunMuparser(const CompareModel& m, int64_t stepsPerRound) {
    MuparserModel model(m); // the parsing is not part of the steps
    double best = 0.0;
    const double until = Now() + MeasureSeconds;
    do {
        model.Restart();
        const double start = Now();
        for (int64_t s = 0; s < stepsPerRound; ++s)
            model.Step();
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

// The rate of one round of a loop.
double LoopRound(const Loop& loop, int64_t stepsPerRound) {
    static volatile float sink = 0.0f;
    const double start = Now();
    const std::vector<float> state = loop(stepsPerRound);
    const double seconds = Now() - start;
    sink = sink + state[0];
    return static_cast<double>(stepsPerRound) / seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every engine against the loops with library functions, round after round in turn, so that
// the load of the machine falls on both sides alike: the median of the rounds' ratios, and
// the lowest and highest as a measure of the noise.
void CompareLibraryLoops() {
    constexpr int64_t StepsPerRound = 200'000;
    constexpr int Rounds = 21;
    const CompareModel m = Trigonometric();
    std::printf("\n%s against C++ loops with library functions: engine rate / loop rate, median "
                "(lowest, highest) of %d alternated rounds\n",
                m.Name.c_str(), Rounds);
    std::printf("%-9s %-26s %-26s\n", "engine", "double library, rounded", "float library");
    const LibraryLoops loops = TrigonometricLibraryLoops(m);
    const std::vector<float> expected = loops.DoubleLibrary(StepsPerRound);
    for (EngineKind engine : EnginesHere()) {
        auto loaded = Load(m, engine);
        std::vector<double> overDouble, overFloat;
        bool sameBits = true;
        for (int round = 0; round < Rounds; ++round) {
            const double ours = EngineRound(m, *loaded->Model, StepsPerRound);
            sameBits = sameBits && SameBits(m, *loaded->Model, expected);
            overDouble.push_back(ours / LoopRound(loops.DoubleLibrary, StepsPerRound));
            const double again = EngineRound(m, *loaded->Model, StepsPerRound);
            overFloat.push_back(again / LoopRound(loops.FloatLibrary, StepsPerRound));
        }
        const auto cell = [](const std::vector<double>& ratios) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f (%.2f, %.2f)", Median(ratios),
                          *std::min_element(ratios.begin(), ratios.end()),
                          *std::max_element(ratios.begin(), ratios.end()));
            return std::string(text);
        };
        std::printf("%-9s %-26s %-26s%s\n", std::string(EngineKindName(engine)).c_str(),
                    cell(overDouble).c_str(), cell(overFloat).c_str(),
                    sameBits ? "" : "   (the double library's loop ended on other bits!)");
        std::fflush(stdout);
    }
}

// One round of `calls` engine calls from the initial state, as RunEngine makes them; seconds.
double TickRound(FormulaSystem& model, int64_t calls) {
    model.ResetToInitialState();
    int16_t status = RunStatusValue::None;
    RunController run(model, status);
    QuietHooks hooks;
    const double start = Now();
    for (int64_t c = 0; c < calls; ++c) {
        if (run.Tick(hooks)) {
            std::fprintf(stderr, "the run ended after %lld calls\n", static_cast<long long>(c));
            std::exit(1);
        }
    }
    return Now() - start;
}

// The value as the values file writes it, read back in double: what a double-precision model
// starts from.
double AsWrittenDouble(double value) {
    return std::stod(std::to_string(value));
}

// The model's hand loop in double precision: every operation in double, in the formula's
// order, from the values as written; the state afterwards, in the formulas' order.
using DoubleLoop = std::function<std::vector<double>(int64_t steps)>;

DoubleLoop HandLoopInDouble(const CompareModel& m) {
    std::unordered_map<std::string, double> v;
    for (const Named& value : m.Start)
        v.emplace(value.Name, AsWrittenDouble(value.Value));
    std::vector<double> start;
    for (const auto& formula : m.Formulas)
        start.push_back(v.contains(formula.first) ? v[formula.first] : 0.0);
    if (m.Name == "logistic") {
        const double r = v["r"];
        return [=](int64_t steps) {
            double x = start[0];
            for (int64_t s = 0; s < steps; ++s)
                x = r * x * (1.0 - x);
            return std::vector<double>{x};
        };
    }
    if (m.Name == "henon") {
        const double a = v["a"], b = v["b"];
        return [=](int64_t steps) {
            double x = start[0], y = start[1];
            for (int64_t s = 0; s < steps; ++s) {
                const double nx = 1.0 - a * (x * x) + y;
                y = b * x;
                x = nx;
            }
            return std::vector<double>{x, y};
        };
    }
    if (m.Name.starts_with("predator-prey")) {
        const double a = v["a"], b = v["b"], c = v["c"], d = v["d"], h = v["h"];
        return [=](int64_t steps) {
            double x = start[0], y = start[1];
            for (int64_t s = 0; s < steps; ++s) {
                const double nx = x + h * (a * x - b * x * y);
                const double ny = y + h * (d * x * y - c * y);
                x = nx;
                y = ny;
            }
            return std::vector<double>{x, y};
        };
    }
    // The lattice.
    const double own = (1.0 - v["e"]) * v["r"];
    const double mix = v["e"] / 2.0 * v["r"];
    return [=](int64_t steps) {
        std::vector<double> x = start;
        std::vector<double> next(x.size());
        const std::size_t n = x.size();
        for (int64_t s = 0; s < steps; ++s) {
            for (std::size_t i = 0; i < n; ++i) {
                const double c = x[i];
                const double l = x[i == 0 ? n - 1 : i - 1];
                const double r = x[i == n - 1 ? 0 : i + 1];
                next[i] = own * c * (1.0 - c) + mix * (l * (1.0 - l) + r * (1.0 - r));
            }
            x.swap(next);
        }
        return x;
    };
}

bool SameDoubleBits(const CompareModel& m, const FormulaSystem& model,
                    const std::vector<double>& state) {
    for (std::size_t i = 0; i < m.Formulas.size(); ++i) {
        const auto name =
            std::find(model.VarNames.begin(), model.VarNames.end(), m.Formulas[i].first);
        if (name == model.VarNames.end())
            return false;
        const double value =
            model.DoubleValues[static_cast<std::size_t>(name - model.VarNames.begin())];
        if (std::bit_cast<uint64_t>(value) != std::bit_cast<uint64_t>(state[i]))
            return false;
    }
    return true;
}

// Native code against its peers, each measured in rounds that alternate with native code's
// in single precision, so that a change of the machine's speed falls on all; each ratio is the
// median of the rounds' ratios. The peers: native code in double precision, a hand-written
// double loop (this file's -O2), and for the lattices their bit-exact vector loop
// (LatticeVectorLoop.cpp, -O3 -march=native -ffp-contract=off). Every loop must end on the
// engines' bits.
void CompareNativeLoops() {
    if (FastestEngine() != EngineKind::Jit)
        return;
    std::printf("\nNative code against its peers, rounds in turn: steps per second (millions); "
                "x vector = native\nsingle's speed over the vector loop's (goal >= 0.7), double "
                "x single and double x hand = time\nof native double over native single's "
                "(goal <= 1.3) and over the hand double loop's (goal <= 2)\n");
    std::printf("%-22s %9s %9s %11s %9s %9s %11s %11s\n", "model", "single", "double",
                "hand double", "vector", "x vector", "dbl x sgl", "dbl x hand");
    const std::pair<CompareModel, int64_t> entries[] = {
        {Logistic(), 200'000},   {Henon(), 200'000},      {PredatorPrey(), 200'000},
        {Lattice(1000), 20'000}, {Lattice(10000), 2'000},
    };
    for (const auto& entry : entries) {
        const CompareModel& m = entry.first;
        const int64_t steps = entry.second;
        const bool lattice = m.Name.starts_with("lattice");
        auto single = Load(m, EngineKind::Jit);
        auto wide = Load(m, EngineKind::Jit, Precision::Double);
        const DoubleLoop handDouble = HandLoopInDouble(m);
        const float e = m.StartValue("e"), r = m.StartValue("r");
        const float own = Mul(Sub(1.0f, e), r);
        const float mix = Mul(Div(e, 2.0f), r);
        const std::vector<float> start = m.StartState();
        const int64_t calls = steps / StepBufferCount;
        std::vector<double> toVector, toSingle, toHand;
        double singleBest = 1e9, doubleBest = 1e9, handBest = 1e9, vectorBest = 1e9;
        bool sameBits = true;
        const std::vector<float> expected = m.HandLoop(steps);
        const double until = Now() + 4 * MeasureSeconds;
        do {
            const double native = TickRound(*single->Model, calls);
            sameBits = sameBits && SameBits(m, *single->Model, expected);
            const double inDouble = TickRound(*wide->Model, calls);
            double hand = Now();
            const std::vector<double> handState = handDouble(steps);
            hand = Now() - hand;
            sameBits = sameBits && SameDoubleBits(m, *wide->Model, handState);
            if (lattice) {
                double vector = Now();
                const std::vector<float> state = LatticeVectorLoop(start, own, mix, steps);
                vector = Now() - vector;
                sameBits = sameBits && state == expected;
                toVector.push_back(vector / native);
                vectorBest = std::min(vectorBest, vector);
            }
            toSingle.push_back(inDouble / native);
            toHand.push_back(inDouble / hand);
            singleBest = std::min(singleBest, native);
            doubleBest = std::min(doubleBest, inDouble);
            handBest = std::min(handBest, hand);
        } while (Now() < until || toSingle.size() < 5);
        const auto rate = [&](double seconds) {
            return static_cast<double>(steps) / seconds / 1e6;
        };
        std::printf("%-22s %9.3f %9.3f %11.3f", m.Name.c_str(), rate(singleBest), rate(doubleBest),
                    rate(handBest));
        if (lattice)
            std::printf(" %9.3f %9.2f", rate(vectorBest), Median(toVector));
        else
            std::printf(" %9s %9s", "", "");
        std::printf(" %11.2f %11.2f%s\n", Median(toSingle), Median(toHand),
                    sameBits ? "" : "   (a loop ended on other bits!)");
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
    double best = 1e9;
    const double until = Now() + MeasureSeconds;
    do {
        std::istringstream formulas(file);
        std::ostringstream log;
        const double start = Now();
        const std::unique_ptr<FormulaSystem> model =
            ReadFormulaFile(formulas, log, nullptr, {engine, {}});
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

// The whole-process comparison: zorv-batch run as a process on the model's files, against
// this program run again as a muparser process over the same formulas, for the same steps.

double ProcessSeconds = 0.15; // zorv-batch's time per run
constexpr int ProcessRounds = 5;
constexpr double ProcessGoal = 3.0; // muparser's time over zorv-batch's
constexpr double LoopGoal = 1.25;   // zorv-batch's time over the hand loop's, on the small maps
std::string SelfPath;               // this program, run again as the muparser process

// Each built only when asked for: the muparser process builds its one on the clock.
const std::function<CompareModel()> ProcessModels[] = {
    Logistic,
    Henon,
    PredatorPrey,
    Trigonometric,
    [] { return Lattice(1000); },
    [] { return Lattice(10000); },
};

std::optional<CompareModel> ModelNamed(const std::string& name) {
    for (const auto& build : ProcessModels) {
        CompareModel m = build();
        if (m.Name == name)
            return m;
    }
    return std::nullopt;
}

// What a muparser program does: build the parsers, make the steps from the start, print the
// state (so that no step can be left out).
int MuparserProcess(const std::string& name, int64_t steps) {
    const std::optional<CompareModel> m = ModelNamed(name);
    if (!m) {
        std::fprintf(stderr, "no model named \"%s\"\n", name.c_str());
        return 64;
    }
    try {
        MuparserModel model(*m);
        model.Restart();
        for (int64_t s = 0; s < steps; ++s)
            model.Step();
        for (std::size_t i = 0; i < m->Formulas.size(); ++i)
            std::printf("%s = %.17g\n", m->Formulas[i].first.c_str(), model.Value(i));
    } catch (const mu::Parser::exception_type& error) {
        std::fprintf(stderr, "%s: muparser: %s\n", name.c_str(), error.GetMsg().c_str());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// What the hand-written loop's program does: make the steps from the start, print the state.
int LoopProcess(const std::string& name, int64_t steps) {
    const std::optional<CompareModel> m = ModelNamed(name);
    if (!m) {
        std::fprintf(stderr, "no model named \"%s\"\n", name.c_str());
        return 64;
    }
    const std::vector<float> state = m->HandLoop(steps);
    for (std::size_t i = 0; i < m->Formulas.size(); ++i)
        std::printf("%s = %.9g\n", m->Formulas[i].first.c_str(), static_cast<double>(state[i]));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// What stops the whole-process comparison: a file that cannot be made, or a child that could
// not run or did not end with status 0 (no time of it would mean anything).
struct CompareFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string CommandLine(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& word : command)
        line += (line.empty() ? "" : " ") + ("'" + word + "'");
    return line;
}

// Seconds from the spawn to the end of the wait; the child's output goes to /dev/null.
double TimeProcess(const std::vector<std::string>& command) {
    const zorv::bench::ProcessTime time = zorv::bench::TimeCommand(command);
    if (time.SpawnError != 0)
        throw CompareFailed(command[0] + ": " + std::strerror(time.SpawnError));
    if (!time.Succeeded())
        throw CompareFailed("this command failed: " + CommandLine(command));
    return time.Seconds;
}

// Steps are made in engine calls of StepBufferCount, and zorv-batch's --steps stops after
// the call that reaches them: only a multiple makes both sides step alike.
int64_t InWholeCalls(double steps) {
    const auto calls = static_cast<int64_t>(std::ceil(steps / StepBufferCount));
    return std::max<int64_t>(calls, 1) * StepBufferCount;
}

// The steps after which the command takes about ProcessSeconds. The start-up, timed by a run
// of one call, is left out of the rate, which ever longer runs measure.
int64_t CalibrateSteps(const std::function<std::vector<std::string>(int64_t)>& command) {
    const double startUp = TimeProcess(command(StepBufferCount));
    const double forSteps = std::max(ProcessSeconds - startUp, ProcessSeconds / 2);
    for (int64_t steps = StepBufferCount * 10;; steps *= 10) {
        const double stepping = TimeProcess(command(steps)) - startUp;
        if (stepping >= ProcessSeconds / 4)
            return InWholeCalls(static_cast<double>(steps) * forSteps / stepping);
        if (steps > int64_t{1} << 50)
            throw CompareFailed("more steps do not make this command take longer: " +
                                CommandLine(command(steps)));
    }
}

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorv-compare-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw CompareFailed("mkdtemp: " + std::string(std::strerror(errno)));
        Path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = (Path / name).string();
        std::ofstream file(path);
        file << text;
        if (!file.flush())
            throw CompareFailed(path + ": cannot be written");
        return path;
    }

    std::filesystem::path Path;
};

struct ModelFiles {
    std::string Formulas;
    std::string Values;
    std::string Log; // zorv-batch's parse log, which would go to the current directory
};

ModelFiles WriteModelFiles(const CompareModel& m, const TemporaryDirectory& dir) {
    return {dir.Write("m.frm", m.FormulaFile()), dir.Write("m.val", m.ValuesFile()),
            (dir.Path / "parse.log").string()};
}

struct ProcessTimes {
    int64_t Steps = 0;
    double ZorvBatch = 0.0; // seconds, median of the rounds
    double Muparser = 0.0;
    double Loop = 0.0;
};

// The sides in turn, round after round, so that a change of the machine's speed during the
// measurement falls on all.
ProcessTimes TimeAllSides(const std::vector<std::string>& zorvBatch,
                          const std::vector<std::string>& muparser,
                          const std::vector<std::string>& loop) {
    std::vector<double> zorvTimes, muparserTimes, loopTimes;
    for (int round = 0; round < ProcessRounds; ++round) {
        zorvTimes.push_back(TimeProcess(zorvBatch));
        muparserTimes.push_back(TimeProcess(muparser));
        loopTimes.push_back(TimeProcess(loop));
    }
    return {0, Median(zorvTimes), Median(muparserTimes), Median(loopTimes)};
}

ProcessTimes CompareProcesses(const std::string& zorvBatch, EngineKind engine,
                              const CompareModel& m, const ModelFiles& files) {
    const auto zorvCommand = [&](int64_t steps) {
        return std::vector<std::string>{zorvBatch,     "--quiet-diagnostics",
                                        "--engine",    std::string(EngineKindName(engine)),
                                        "--log",       files.Log,
                                        "--values",    files.Values,
                                        "--steps",     std::to_string(steps),
                                        files.Formulas};
    };
    const auto muparserCommand = [&](int64_t steps) {
        return std::vector<std::string>{SelfPath, "--muparser-process", m.Name,
                                        std::to_string(steps)};
    };
    const auto loopCommand = [&](int64_t steps) {
        return std::vector<std::string>{SelfPath, "--loop-process", m.Name, std::to_string(steps)};
    };
    const int64_t steps = CalibrateSteps(zorvCommand);
    ProcessTimes times =
        TimeAllSides(zorvCommand(steps), muparserCommand(steps), loopCommand(steps));
    times.Steps = steps;
    return times;
}

std::vector<EngineKind> ProcessEngines() {
    std::vector<EngineKind> engines = {FastestEngine()};
    if (FastestEngine() != EngineKind::Compiled)
        engines.push_back(EngineKind::Compiled);
    return engines;
}

// The small maps, on which zorv-batch is held to the hand loop's time.
bool HeldToLoop(const CompareModel& m) {
    return m.Name == Logistic().Name || m.Name == Henon().Name || m.Name == PredatorPrey().Name;
}

// True when the row meets the muparser goal.
bool PrintProcessRow(const CompareModel& m, EngineKind engine, const ProcessTimes& times) {
    const double steps = static_cast<double>(times.Steps);
    const double ratio = times.Muparser / times.ZorvBatch;
    const double overLoop = times.ZorvBatch / times.Loop;
    std::printf("%-22s %-9s %10lld %12.1f %12.1f %10.1f %8.2f %8.2f   %-4s %s\n", m.Name.c_str(),
                std::string(EngineKindName(engine)).c_str(), static_cast<long long>(times.Steps),
                times.ZorvBatch / steps * 1e9, times.Muparser / steps * 1e9,
                times.Loop / steps * 1e9, ratio, overLoop, ratio >= ProcessGoal ? "yes" : "no",
                !HeldToLoop(m)         ? "-"
                : overLoop <= LoopGoal ? "yes"
                                       : "no");
    std::fflush(stdout);
    return ratio >= ProcessGoal;
}

int CompareWholeProcesses(const std::string& zorvBatch) {
    std::printf("Whole processes: zorv-batch on the model's files against a muparser process over "
                "the same formulas\nand a process of the hand loop, the same steps (zorv-batch "
                "about %.2f s a run). Nanoseconds\nper step, start-up and loading included, "
                "median of %d rounds; ratio = muparser / zorv-batch,\nthe goal %.0fx; x loop = "
                "zorv-batch / hand loop, the goal at most %.2f on the small maps\n",
                ProcessSeconds, ProcessRounds, ProcessGoal, LoopGoal);
    std::printf("%-22s %-9s %10s %12s %12s %10s %8s %8s   %-4s %s\n", "model", "engine", "steps",
                "zorv-batch", "muparser", "hand loop", "ratio", "x loop", "met", "loop met");
    int met = 0;
    int models = 0;
    try {
        const TemporaryDirectory dir;
        for (const auto& build : ProcessModels) {
            const CompareModel m = build();
            const ModelFiles files = WriteModelFiles(m, dir);
            ++models;
            for (EngineKind engine : ProcessEngines()) {
                const bool goal =
                    PrintProcessRow(m, engine, CompareProcesses(zorvBatch, engine, m, files));
                met += goal && engine == FastestEngine() ? 1 : 0;
            }
        }
    } catch (const CompareFailed& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("zorv-batch's default engine (%s) meets the goal on %d of %d models\n",
                std::string(EngineKindName(FastestEngine())).c_str(), met, models);
    return 0;
}

constexpr const char* UsageText =
    "Usage: zorv_engine_compare [SECONDS]\n"
    "       zorv_engine_compare --whole-process ZORV_BATCH [SECONDS]\n"
    "       zorv_engine_compare --muparser-process MODEL STEPS\n"
    "       zorv_engine_compare --loop-process MODEL STEPS\n";

int Usage() {
    std::fputs(UsageText, stderr);
    return 64;
}

std::optional<double> PositiveNumber(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0.0))
        return std::nullopt;
    return value;
}

std::optional<int64_t> PositiveCount(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value <= 0)
        return std::nullopt;
    return value;
}

// The muparser process is this program again, wherever it was started from.
std::string ThisProgram(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::absolute(argv0).string() : self.string();
}

int WholeProcessMode(const std::vector<std::string>& args, const char* argv0) {
    if (args.size() < 2 || args.size() > 3)
        return Usage();
    if (args.size() == 3) {
        const std::optional<double> seconds = PositiveNumber(args[2]);
        if (!seconds)
            return Usage();
        ProcessSeconds = *seconds;
    }
    SelfPath = ThisProgram(argv0);
    return CompareWholeProcesses(args[1]);
}

int ChildProcessMode(const std::vector<std::string>& args) {
    const std::optional<int64_t> steps = args.size() == 3 ? PositiveCount(args[2]) : std::nullopt;
    if (!steps)
        return Usage();
    return args[0] == "--loop-process" ? LoopProcess(args[1], *steps)
                                       : MuparserProcess(args[1], *steps);
}

} // namespace
} // namespace zorv::bench

int main(int argc, char** argv) {
    using namespace zorv::bench;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--whole-process")
        return WholeProcessMode(args, argv[0]);
    if (!args.empty() && (args[0] == "--muparser-process" || args[0] == "--loop-process"))
        return ChildProcessMode(args);
    if (args.size() > 1 || (!args.empty() && args[0].starts_with("--")))
        return Usage();
    if (!args.empty())
        MeasureSeconds = std::atof(args[0].c_str());
    CompareSteps();
    CompareLibraryLoops();
    CompareNativeLoops();
    CompareLoads();
    return 0;
}
