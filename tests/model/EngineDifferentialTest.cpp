// Every engine leaves the reference evaluation's state after every call, bit for bit: values,
// previous values, both flag arrays, all ten buffers with the entries a failed formula left
// alone, the buffer count and the step counter. Models: the examples, the benchmark models and
// thousands of random ones.

#include "model/CompiledProgram.h"
#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include "BenchModels.h"
#include "ExactFloat.h"
#include "ModelBuilder.h"
#include "RandomModels.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorv {
namespace {

// Every engine compared with the reference; one that cannot run here is left out.
constexpr EngineKind EnginesUnderTest[] = {
    EngineKind::Compiled,
    EngineKind::Jit,
};

template <typename T>
std::string FirstDifference(const char* name, const std::vector<T>& expected,
                            const std::vector<T>& actual) {
    if (expected.size() != actual.size())
        return std::string(name) + " has " + std::to_string(actual.size()) + " entries, not " +
               std::to_string(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(T)) != 0) {
            std::ostringstream text;
            text.precision(9);
            text << name << "[" << i << "] is " << +actual[i] << ", not " << +expected[i];
            return text.str();
        }
    }
    return {};
}

// What differs between the two states; empty when they are the same bit for bit.
std::string StateDifference(const FormulaSystem& expected, const FormulaSystem& actual) {
    if (expected.StepCounter != actual.StepCounter)
        return "StepCounter is " + std::to_string(actual.StepCounter) + ", not " +
               std::to_string(expected.StepCounter);
    if (expected.BufferCount != actual.BufferCount)
        return "BufferCount is " + std::to_string(actual.BufferCount) + ", not " +
               std::to_string(expected.BufferCount);
    std::string difference = FirstDifference("Values", expected.Values, actual.Values);
    if (difference.empty())
        difference = FirstDifference("PrevValues", expected.PrevValues, actual.PrevValues);
    if (difference.empty())
        difference = FirstDifference("Undefined", expected.Undefined, actual.Undefined);
    if (difference.empty())
        difference = FirstDifference("PrevUndefined", expected.PrevUndefined, actual.PrevUndefined);
    for (std::size_t k = 0; difference.empty() && k < expected.Buffers.size(); ++k) {
        const std::string name = "Buffers[" + std::to_string(k) + "]";
        difference = FirstDifference(name.c_str(), expected.Buffers[k], actual.Buffers[k]);
    }
    if (difference.empty())
        difference = FirstDifference("DoubleValues", expected.DoubleValues, actual.DoubleValues);
    if (difference.empty())
        difference =
            FirstDifference("DoublePrevValues", expected.DoublePrevValues, actual.DoublePrevValues);
    for (std::size_t k = 0; difference.empty() && k < expected.DoubleBuffers.size(); ++k) {
        const std::string name = "DoubleBuffers[" + std::to_string(k) + "]";
        difference =
            FirstDifference(name.c_str(), expected.DoubleBuffers[k], actual.DoubleBuffers[k]);
    }
    return difference;
}

// The counts an engine kept agree with the flags it left.
std::string TallyDifference(const FormulaSystem& model) {
    const FormulaSystem::CallTally& tally = model.LastCallTally;
    if (!tally.Known)
        return {};
    const auto undefined = std::count_if(model.Undefined.begin() + 1, model.Undefined.end(),
                                         [](uint8_t f) { return f; });
    if (tally.UndefinedCount != undefined)
        return "the tally counts " + std::to_string(tally.UndefinedCount) +
               " undefined variables, not " + std::to_string(undefined);
    if (tally.BecameUndefined != model.VariableBecameUndefined())
        return "the tally's BecameUndefined differs from VariableBecameUndefined";
    return {};
}

// After an engine call: a run would end or ask here (so a run of calls ends here too).
bool RunTestHolds(const FormulaSystem& model) {
    return model.VariableBecameUndefined() || model.AllVariablesUndefined() ||
           model.ExitConditionReached();
}

// The calls of one engine made in runs of calls (StepCalls) of lengths that vary.
struct CallRuns {
    std::unique_ptr<FormulaSystem> Model;
    long Made = 0;
    int Asked = 0; // the length asked of the last run
};

int RunLength(long call) {
    return call % 11 == 0 ? 60 : static_cast<int>(call * 7 % 9) + 1;
}

struct RunCounts {
    int Engines = 0;
    long Calls = 0;
    long DefinedCalls = 0; // calls that ended with every variable defined
};

// Runs `calls` engine calls from the model's state with the reference and with every engine
// under test; fails at the first call whose state differs. Gives how much was compared.
RunCounts ExpectSameRuns(const FormulaSystem& start, int calls, const std::string& what) {
    RunCounts counts;
    std::unique_ptr<FormulaSystem> reference = start.Copy();
    if (start.IsDouble()) {
        EXPECT_EQ(reference->DoubleValues.size(), static_cast<std::size_t>(start.VarCount) + 1)
            << what << " runs in double";
    }
    std::vector<std::unique_ptr<FormulaSystem>> engines;
    for (EngineKind kind : EnginesUnderTest) {
        std::unique_ptr<FormulaSystem> model = start.Copy();
        model->SelectEngine(kind);
        if (model->ActiveEngine() != EngineThatRuns(kind))
            continue;
        // A double-precision compiled program works in memory of doubles only.
        if (kind == EngineKind::Compiled) {
            EXPECT_EQ(model->DoubleProgramScratch.empty(), !start.IsDouble()) << what;
        }
        engines.push_back(std::move(model));
    }
    counts.Engines = static_cast<int>(engines.size());
    std::vector<CallRuns> runs;
    for (const std::unique_ptr<FormulaSystem>& model : engines)
        runs.push_back({model->Copy(), 0, 0});
    for (int call = 1; call <= calls; ++call) {
        reference->ReferenceStep();
        // A run of calls goes on past a call only where no run's test holds after it, ends
        // short of its length only where one does, and leaves the state of its last call.
        for (CallRuns& run : runs) {
            const bool endsRun = RunTestHolds(*reference);
            std::string difference;
            if (run.Made < call) {
                run.Asked = RunLength(call);
                run.Made += run.Model->StepCalls(run.Asked);
                if (run.Made > call && endsRun)
                    difference = "a run of calls went on past a call after which a test holds";
            } else if (run.Made > call && endsRun) {
                difference = "a run of calls went on past a call after which a test holds";
            }
            if (run.Made == call) {
                difference = StateDifference(*reference, *run.Model);
                if (difference.empty())
                    difference = TallyDifference(*run.Model);
                if (difference.empty() && run.Model->LastCallTally.Known &&
                    run.Model->LastCallTally.BecameUndefined !=
                        reference->VariableBecameUndefined())
                    difference = "the tally of a run of calls is not its last call's";
            }
            if (!difference.empty()) {
                ADD_FAILURE() << what << ", engine " << EngineKindName(run.Model->ActiveEngine())
                              << ", runs of calls, call " << call << ": " << difference << "\n"
                              << test::ModelText(start);
                return counts;
            }
        }
        for (const std::unique_ptr<FormulaSystem>& model : engines) {
            model->Step();
            std::string difference = StateDifference(*reference, *model);
            if (difference.empty())
                difference = TallyDifference(*model);
            if (!difference.empty()) {
                ADD_FAILURE() << what << ", engine " << EngineKindName(model->ActiveEngine())
                              << ", call " << call << ": " << difference << "\n"
                              << test::ModelText(start);
                return counts;
            }
        }
        ++counts.Calls;
        counts.DefinedCalls +=
            std::none_of(reference->Undefined.begin() + 1, reference->Undefined.end(),
                         [](uint8_t f) { return f; });
    }
    return counts;
}

TEST(EngineDifferential, EveryEngineThatCanRunHereIsCompared) {
    auto model = test::MakeRunningModel({"X"}, {"X 1 +"}, {0.0f});
    for (EngineKind kind : EnginesUnderTest) {
        model->SelectEngine(kind);
        EXPECT_EQ(model->ActiveEngine(), EngineThatRuns(kind)) << EngineKindName(kind);
    }
    model->SelectEngine(EngineKind::Reference);
    EXPECT_EQ(model->ActiveEngine(), EngineKind::Reference);
    EXPECT_GE(ExpectSameRuns(*model, 3, "X = X + 1").Engines, 1);
}

struct ExampleFiles {
    std::unique_ptr<FormulaSystem> Model;
    InitialState State;
};

void LoadExample(const std::string& name, ExampleFiles& files,
                 Precision precision = Precision::Single) {
    const std::string stem = std::string(ZORV_EXAMPLES) + "/" + name;
    std::ifstream formulas(stem + ".frm");
    std::ostringstream log;
    EngineOptions options;
    options.Real = precision;
    files.Model = ReadFormulaFile(formulas, log, nullptr, options);
    ASSERT_NE(files.Model, nullptr) << name << "\n" << log.str();
    files.Model->PrepareRunState();
    files.State.AttachModel(*files.Model);
    std::ifstream values(stem + ".val");
    ASSERT_TRUE(ReadInitialValues(files.State, values)) << name;
    ASSERT_TRUE(files.State.AllDefined()) << name;
    files.Model->ResetToInitialState();
}

TEST(EngineDifferential, TheExamples) {
    for (const Precision precision : {Precision::Single, Precision::Double}) {
        for (const char* name : {"counter", "henon", "logistic", "predprey", "undefined"}) {
            ExampleFiles files;
            LoadExample(name, files, precision);
            if (files.Model == nullptr)
                continue;
            // A model read from a file starts with the fastest engine.
            EXPECT_EQ(files.Model->ActiveEngine(), FastestEngine()) << name;
            EXPECT_EQ(files.Model->Real, precision) << name;
            EXPECT_EQ(ExpectSameRuns(*files.Model, 2000, name).Calls, 2000) << name;
        }
    }
}

TEST(EngineDifferential, TheBenchmarkModels) {
    const std::pair<const char*, std::unique_ptr<FormulaSystem>> models[] = {
        {"logistic", bench::LogisticMap()},
        {"henon", bench::HenonMap()},
        {"predator-prey", bench::PredatorPrey()},
        {"trigonometric", bench::Trigonometric()},
        {"lattice 1000", bench::LogisticLattice(1000)},
    };
    for (const auto& [name, model] : models) {
        const RunCounts counts = ExpectSameRuns(*model, name[0] == 'l' ? 300 : 3000, name);
        EXPECT_EQ(counts.DefinedCalls, counts.Calls) << name << " stays defined";
    }
}

// The traps a faster engine falls into, each on its own.
TEST(EngineDifferential, TheTraps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* What;
        std::vector<std::string> Formulas;
        std::vector<float> Initial;
        std::vector<float> Constants;
    };
    const Case cases[] = {
        // Once any variable is undefined every call makes one iteration, the others too.
        {"one undefined", {"1 3 t - /", "Y 1 +"}, {0.0f, 0.0f}, {}},
        // A failed formula leaves its buffer entry alone: stale values stay in the buffers.
        {"stale entries", {"X 1 + 5 t - /", "Y 2 *"}, {1.0f, 1.0f}, {}},
        // A NaN operand fails even where the result would not show it: x^0, x*0.
        {"nan to the zeroth", {"C 0 ^", "C", "X 0 *"}, {1.0f, 1.0f, 1.0f}, {nan}},
        {"nan to a computed zeroth", {"C Y ^", "Y", "X Y 1 - ^"}, {1.0f, 0.0f, 1.0f}, {nan}},
        // A result left below the top must have been finite too.
        {"overflow left below the top",
         {"1e30 1e30 * 5", "X X * Y", "1 0 / X"},
         {1e20f, 3.0f, 1.0f},
         {}},
        {"nan passes through", {"C", "X"}, {nan, inf}, {nan}},
        {"infinite passes, then fails", {"C", "X 1 +", "1 X /"}, {inf, 0.0f, 0.0f}, {inf}},
        // The flags at the start of the call decide during all ten iterations.
        {"flags of the call's start", {"Y", "1 2 t - /"}, {0.0f, 0.0f}, {}},
        {"overflow in a power", {"X 10 ^", "X -10 ^", "X 127 ^"}, {1e4f, 1e-4f, 2.0f}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (std::size_t i = 1; i <= c.Formulas.size(); ++i)
            names.push_back(i == 1 ? "X" : i == 2 ? "Y" : "Z");
        auto model = test::MakeRunningModel(names, c.Formulas, c.Initial,
                                            c.Constants.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{"C"},
                                            c.Constants);
        ExpectSameRuns(*model, 20, c.What);
        auto wide = test::MakeRunningModel(names, c.Formulas, c.Initial,
                                           c.Constants.empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{"C"},
                                           c.Constants, Precision::Double);
        ExpectSameRuns(*wide, 20, std::string(c.What) + " in double");
    }
}

// Every third model gets a step limit, every third a restriction on its first variable, where
// runs of calls must end.
void AddExitCondition(FormulaSystem& model, int m) {
    if (m % 3 == 1) {
        model.StepLimitSet = true;
        // Some random models start near the counter's end, which a limit may lie past.
        model.StepLimit = FormulaSystem::StepsAfter(model.StepCounter, 10 * (m % 40) + m % 7);
    } else if (m % 3 == 2) {
        Restriction bound;
        bound.VarIndex = 1;
        bound.HasLow = m % 2 == 0;
        bound.Low = -0.75f;
        bound.HasHigh = true;
        bound.High = 0.75f;
        model.RestrictionCount = 1;
        model.Restrictions = {Restriction{}, bound};
    }
}

// Random models, thousands of calls in all; each family is its own test so that they run
// side by side.
void CompareRandomModels(uint32_t seed, int models, int calls, const char* family,
                         Precision precision = Precision::Single) {
    test::RandomModels random(seed);
    long totalCalls = 0;
    long definedCalls = 0;
    for (int m = 0; m < models; ++m) {
        test::ModelRecipe recipe;
        const std::string f = family;
        if (f == "wild")
            recipe = random.Wild();
        else if (f == "odd")
            recipe = random.Odd();
        else if (f == "stable")
            recipe = random.Stable(m % 6 + 1);
        else if (f == "lattice")
            recipe = random.Lattice(10 + (m * 37) % 290);
        else if (f == "cells")
            recipe = random.Lattice(1 + (m * 37) % 290, false);
        else
            recipe = random.Chain();
        const std::unique_ptr<FormulaSystem> model = test::BuildRecipe(recipe, precision);
        AddExitCondition(*model, m);
        const RunCounts counts = ExpectSameRuns(
            *model, calls,
            std::string(family) + " model " + std::to_string(m) + " of seed " +
                std::to_string(seed) + " in " + std::string(PrecisionName(precision)));
        totalCalls += counts.Calls;
        definedCalls += counts.DefinedCalls;
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_EQ(totalCalls, static_cast<long>(models) * calls);
    if (std::string(family) == "stable" || std::string(family) == "lattice" ||
        std::string(family) == "cells") {
        EXPECT_GT(definedCalls, totalCalls / 2) << "most of these runs stay defined";
    }
}

TEST(EngineDifferential, RandomWildModels) {
    CompareRandomModels(1, 1500, 40, "wild");
}
TEST(EngineDifferential, RandomOddModels) {
    CompareRandomModels(2, 800, 20, "odd");
}
TEST(EngineDifferential, RandomStableModelsForThousandsOfCalls) {
    CompareRandomModels(3, 30, 3000, "stable");
}
TEST(EngineDifferential, RandomLattices) {
    CompareRandomModels(4, 24, 150, "lattice");
}
// Cells of one shape that read only themselves: blocks from the first variable to the last.
TEST(EngineDifferential, RandomCells) {
    CompareRandomModels(6, 24, 150, "cells");
}
TEST(EngineDifferential, RandomChainsOfUndefinedVariables) {
    CompareRandomModels(5, 400, 60, "chain");
}

// The same families in double precision.
TEST(EngineDifferential, RandomWildModelsInDouble) {
    CompareRandomModels(11, 1500, 40, "wild", Precision::Double);
}
TEST(EngineDifferential, RandomOddModelsInDouble) {
    CompareRandomModels(12, 800, 20, "odd", Precision::Double);
}
TEST(EngineDifferential, RandomStableModelsInDoubleForThousandsOfCalls) {
    CompareRandomModels(13, 30, 3000, "stable", Precision::Double);
}
TEST(EngineDifferential, RandomLatticesInDouble) {
    CompareRandomModels(14, 24, 150, "lattice", Precision::Double);
}
TEST(EngineDifferential, RandomCellsInDouble) {
    CompareRandomModels(16, 24, 150, "cells", Precision::Double);
}
TEST(EngineDifferential, RandomChainsOfUndefinedVariablesInDouble) {
    CompareRandomModels(15, 400, 60, "chain", Precision::Double);
}

} // namespace
} // namespace zorv
