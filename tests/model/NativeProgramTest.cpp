// Native code against the reference evaluation: the whole state after every engine call, bit
// for bit, for every lane width and thread count.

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
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zorv {
namespace {

#if ZORV_HAS_NATIVE

struct NamedOptions {
    const char* Name;
    NativeOptions Options;
};

// Every lane width (avx2 is sse2 on a processor without AVX2, widest the AVX-512 width where
// there is one), with and without threads; threads from the smallest model on.
const std::vector<NamedOptions>& OptionSets() {
    static const std::vector<NamedOptions> sets = {
        {"scalar", {1, 1, -1}},
        {"sse2", {4, 1, -1}},
        {"avx2", {8, 1, -1}},
        {"widest", {0, 1, -1}},
        {"sse2, 3 threads", {4, 3, 0}},
        {"avx2, 2 threads", {8, 2, 0}},
        {"widest, 4 threads", {0, 4, 0}},
        {"scalar, 2 threads", {1, 2, 0}},
    };
    return sets;
}

// The first difference between the two states, or empty.
std::string StateDifference(const FormulaSystem& expected, const FormulaSystem& actual) {
    std::ostringstream out;
    if (expected.StepCounter != actual.StepCounter)
        out << "StepCounter " << expected.StepCounter << " != " << actual.StepCounter << "; ";
    if (expected.BufferCount != actual.BufferCount)
        out << "BufferCount " << expected.BufferCount << " != " << actual.BufferCount << "; ";
    auto compareReals = [&](const char* name, const std::vector<float>& a,
                            const std::vector<float>& b) {
        if (a.size() != b.size()) {
            out << name << " sizes differ; ";
            return;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (test::Bits(a[i]) != test::Bits(b[i])) {
                out << name << "[" << i << "] " << a[i] << " (0x" << std::hex << test::Bits(a[i])
                    << ") != " << b[i] << " (0x" << test::Bits(b[i]) << std::dec << "); ";
                return;
            }
        }
    };
    auto compareFlags = [&](const char* name, const std::vector<uint8_t>& a,
                            const std::vector<uint8_t>& b) {
        if (a != b)
            out << name << " differ; ";
    };
    const FormulaSystem::CallTally& a = expected.LastCallTally;
    const FormulaSystem::CallTally& b = actual.LastCallTally;
    if (a.Known != b.Known || a.UndefinedCount != b.UndefinedCount ||
        a.BecameUndefined != b.BecameUndefined)
        out << "tally " << a.UndefinedCount << "/" << a.BecameUndefined
            << " != " << b.UndefinedCount << "/" << b.BecameUndefined << "; ";
    compareReals("Values", expected.Values, actual.Values);
    compareReals("PrevValues", expected.PrevValues, actual.PrevValues);
    compareFlags("Undefined", expected.Undefined, actual.Undefined);
    compareFlags("PrevUndefined", expected.PrevUndefined, actual.PrevUndefined);
    for (int k = 1; k <= StepBufferCount; ++k) {
        const std::string name = "Buffers[" + std::to_string(k) + "]";
        compareReals(name.c_str(), expected.Buffers[k], actual.Buffers[k]);
    }
    auto compareWide = [&](const std::string& name, const std::vector<double>& a,
                           const std::vector<double>& b) {
        if (a.size() != b.size() ||
            (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) != 0))
            out << name << " differ; ";
    };
    compareWide("DoubleValues", expected.DoubleValues, actual.DoubleValues);
    compareWide("DoublePrevValues", expected.DoublePrevValues, actual.DoublePrevValues);
    for (int k = 1; k <= StepBufferCount; ++k)
        compareWide("DoubleBuffers[" + std::to_string(k) + "]", expected.DoubleBuffers[k],
                    actual.DoubleBuffers[k]);
    return out.str();
}

// Steps a copy by the reference and a copy by native code; the first difference, or empty.
std::string CompareCalls(const FormulaSystem& model, const NativeOptions& options, int calls) {
    const auto reference = model.Copy();
    reference->SelectEngine(EngineKind::Reference);
    const auto actual = model.Copy();
    const std::unique_ptr<StepProgram> program = MakeNativeProgram(*actual, options);
    if (!program)
        return "no program";
    for (int call = 1; call <= calls; ++call) {
        reference->Step();
        program->Step(*actual);
        const std::string difference = StateDifference(*reference, *actual);
        if (!difference.empty())
            return "call " + std::to_string(call) + ": " + difference;
    }
    return {};
}

void ExpectSameCalls(const FormulaSystem& model, int calls, const std::string& what) {
    for (const NamedOptions& set : OptionSets()) {
        const std::string difference = CompareCalls(model, set.Options, calls);
        EXPECT_EQ(difference, "") << what << ", " << set.Name << "\n" << test::ModelText(model);
        if (!difference.empty())
            return;
    }
}

TEST(NativeProgramTest, IsMadeForEveryModelWithVariables) {
    const auto model = bench::LogisticMap();
    EXPECT_NE(MakeNativeProgram(*model, {}), nullptr);
}

TEST(NativeProgramTest, ALatticeRunsOverLanesAndSmallModelsWithoutThreads) {
    const auto lattice = bench::LogisticLattice(1000);
    for (int width : {4, 8, 16}) {
        const auto program = MakeNativeProgram(*lattice, {width, 1, -1});
        ASSERT_NE(program, nullptr);
        const NativeChoice choice = ChoiceOf(*program);
        if (width > 4 && choice.LaneWidth != width)
            continue; // no AVX2, or no AVX-512, here
        EXPECT_EQ(choice.LaneWidth, width);
        // The two cells that wrap round the ring read other distances; the rest fill blocks,
        // the last overlapping the one before it.
        EXPECT_EQ(choice.LaneFormulas, 998) << width;
    }
    const auto scalar = MakeNativeProgram(*lattice, {1, 1, -1});
    EXPECT_EQ(ChoiceOf(*scalar).LaneFormulas, 0);
    EXPECT_EQ(ChoiceOf(*MakeNativeProgram(*bench::HenonMap(), {})).Threads, 1);
    EXPECT_EQ(ChoiceOf(*MakeNativeProgram(*lattice, {0, 3, 0})).Threads, 3);
}

// In double precision a register holds half as many lanes: 2 with SSE2, 4 with AVX2, 8 with
// AVX-512.
TEST(NativeProgramTest, ADoubleLatticeRunsOverHalfAsManyLanes) {
    const auto lattice = test::InDouble(*bench::LogisticLattice(1000));
    for (int width : {4, 8, 16}) {
        const auto program = MakeNativeProgram(*lattice, {width, 1, -1});
        ASSERT_NE(program, nullptr);
        const NativeChoice choice = ChoiceOf(*program);
        if (width > 4 && choice.LaneWidth != width / 2)
            continue; // no AVX2, or no AVX-512, here
        EXPECT_EQ(choice.LaneWidth, width / 2);
        EXPECT_EQ(choice.LaneFormulas, 998) << width;
    }
    ExpectSameCalls(*lattice, 200, "double lattice");
    for (const auto& model :
         {bench::LogisticMap(), bench::HenonMap(), bench::PredatorPrey(), bench::Trigonometric()})
        ExpectSameCalls(*test::InDouble(*model), 500, "double benchmark model");
}

// n cells, each reading three others chosen at random: one shape, no common distances.
std::unique_ptr<FormulaSystem> Network(int n, uint32_t seed, const std::string& shape) {
    std::mt19937 random(seed);
    std::vector<std::string> vars;
    std::vector<float> initial;
    for (int i = 1; i <= n; ++i) {
        vars.push_back("X" + std::to_string(i));
        initial.push_back(std::uniform_real_distribution<float>(0.05f, 0.95f)(random));
    }
    std::vector<std::string> formulas;
    for (int i = 0; i < n; ++i) {
        std::string formula = shape;
        for (const char* slot : {"@a", "@b", "@c"}) {
            const std::string& cell =
                vars[std::uniform_int_distribution<std::size_t>(0, vars.size() - 1)(random)];
            for (std::size_t at = formula.find(slot); at != std::string::npos;
                 at = formula.find(slot))
                formula.replace(at, 2, cell);
        }
        formulas.push_back(formula);
    }
    return test::MakeRunningModel(vars, formulas, initial, {"R", "E"}, {3.9f, 0.3f});
}

TEST(NativeProgramTest, NetworksOfOneShapeGoOverLanesWithTheReferenceBits) {
    const std::vector<std::string> shapes = {
        "1 E - R @a * 1 @a - * * E R @b * 1 @c - * *  +",
        "@a Sin @b Cos * 0.5 * @c 2 ^ +",
        "@a @b / @c -2 ^ +",
        // Sin and Cos over lanes with lanes beyond the near range (|x| >= 2^12), below it
        // (|x| < 2^-12), undefined (Ln of a negative) and near.
        "@a 3000 * Sin @b 0.0001 * Sin + @c 100000 * Cos - @a Ln Cos +",
    };
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const auto model = Network(203, 17 + static_cast<uint32_t>(s), shapes[s]);
        const auto program = MakeNativeProgram(*model, {4, 1, -1});
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(ChoiceOf(*program).LaneFormulas, 203) << shapes[s];
        ExpectSameCalls(*model, 100, "network " + shapes[s]);
        const auto wide = test::InDouble(*model);
        EXPECT_EQ(ChoiceOf(*MakeNativeProgram(*wide, {4, 1, -1})).LaneFormulas, 203) << shapes[s];
        ExpectSameCalls(*wide, 100, "double network " + shapes[s]);
    }
}

// Threads that wake late, or not at all, before their pool ends are stopped all the same.
TEST(NativeProgramTest, ProgramsWithThreadsEndAfterAnyNumberOfCalls) {
    // Work for four threads: a unit each at least.
    const auto model = bench::LogisticLattice(1000);
    const auto reference = model->Copy();
    reference->SelectEngine(EngineKind::Reference);
    const auto actual = model->Copy();
    for (int i = 0; i < 300; ++i) {
        const auto program = MakeNativeProgram(*actual, {4, 2 + i % 3, 0});
        ASSERT_EQ(ChoiceOf(*program).Threads, 2 + i % 3);
        for (int call = 0; call < i % 3; ++call) {
            program->Step(*actual);
            reference->Step();
        }
    }
    EXPECT_EQ(StateDifference(*reference, *actual), "");
}

TEST(NativeProgramTest, TheEnvironmentSetsLanesAndThreads) {
    const auto lattice = bench::LogisticLattice(1000);
    ::setenv("ZORV_JIT_LANES", "1", 1);
    ::setenv("ZORV_JIT_THREADS", "2", 1);
    const NativeChoice forced =
        ChoiceOf(*MakeNativeProgram(*lattice, NativeOptionsFromEnvironment()));
    ::setenv("ZORV_JIT_LANES", "lots", 1);
    ::unsetenv("ZORV_JIT_THREADS");
    const NativeChoice unreadable =
        ChoiceOf(*MakeNativeProgram(*lattice, NativeOptionsFromEnvironment()));
    ::unsetenv("ZORV_JIT_LANES");
    EXPECT_EQ(forced.LaneWidth, 1);
    EXPECT_EQ(forced.LaneFormulas, 0);
    EXPECT_EQ(forced.Threads, 2);
    EXPECT_GE(unreadable.LaneWidth, 4);
    EXPECT_GT(unreadable.LaneFormulas, 0);
}

TEST(NativeProgramTest, BenchmarkModelsGiveTheReferenceBits) {
    ExpectSameCalls(*bench::LogisticMap(), 2000, "logistic");
    ExpectSameCalls(*bench::HenonMap(), 2000, "henon");
    ExpectSameCalls(*bench::LogisticLattice(1000), 200, "lattice 1000");
    ExpectSameCalls(*bench::LogisticLattice(37), 500, "lattice 37");
}

std::unique_ptr<FormulaSystem> LoadExample(const std::string& name) {
    std::ifstream formulas(std::string(ZORV_EXAMPLES) + "/" + name + ".frm");
    std::ostringstream log;
    auto model = ReadFormulaFile(formulas, log);
    if (!model)
        return nullptr;
    model->PrepareRunState();
    InitialState state;
    state.AttachModel(*model);
    std::ifstream values(std::string(ZORV_EXAMPLES) + "/" + name + ".val");
    ReadInitialValues(state, values);
    model->ResetToInitialState();
    return model;
}

TEST(NativeProgramTest, ExamplesGiveTheReferenceBits) {
    for (const char* name : {"counter", "henon", "logistic", "predprey", "undefined"}) {
        const auto model = LoadExample(name);
        ASSERT_NE(model, nullptr) << name;
        ExpectSameCalls(*model, 300, name);
    }
}

// The traps of the engine call, each in a model of its own.
TEST(NativeProgramTest, EngineCallRulesHold) {
    struct Case {
        const char* What;
        std::vector<std::string> Vars;
        std::vector<std::string> Formulas;
        std::vector<float> Initial;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"failure ends the call, stale entry kept", {"X", "Y"}, {"1 3 t - /", "X 2 *"}, {0, 1}},
        {"a NaN operand fails, a NaN value passes",
         {"X", "Y", "Z"},
         {"X", "X 0 *", "Y"},
         {nan, 1, 2}},
        {"an infinity passes alone, fails through an operation",
         {"X", "Y", "Z"},
         {"X", "X pos", "1 X /"},
         {inf, 0, 0}},
        {"undefined spreads one call at a time", {"A", "B", "C"}, {"1 A /", "A", "B"}, {0, 1, 1}},
        {"powers",
         {"X", "Y", "Z", "W"},
         {"X 2 ^", "2 Y ^", "0 -1 ^", "X 0.5 ^ 3.5 ^"},
         {1.5f, -3, 0, 2}},
        {"overflow", {"X"}, {"X X *"}, {1e10f}},
        {"powers multiplied out",
         {"X", "Y", "Z", "W", "V"},
         {"X 0 ^ Y -1 ^ +", "Y -2 ^", "Z 16 ^ Z 17 ^ -", "W 2.5 ^ W -0.5 ^ *",
          "V neg 3 ^ V -3 ^ *"},
         {nan, 1e-39f, 3.0f, -2.0f, 1.5f}},
        {"powers of infinities and zeros",
         {"X", "Y", "Z"},
         {"X 0 ^", "Y -1 ^", "X 1 ^ 0 *"},
         {inf, -0.0f, 0}},
        {"a power deep in the stack", {"X"}, {"1 1 1 1 1 1 1 X 2 ^ + + + + + + +"}, {1.5f}},
        {"divisor that is a result", {"X", "Y"}, {"1 X X - /", "1 X 1e30 * 1e30 * /"}, {3, 0}},
        {"functions",
         {"X", "Y", "Z"},
         {"X Sin Cos Arctan", "Y Ln Exp Sqrt", "Z Arcsin Arccos Tan"},
         {0.7f, 2, 0.3f}},
        {"domains", {"X", "Y"}, {"X 1 - Ln", "Y neg Sqrt"}, {2.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        const auto model = test::MakeRunningModel(c.Vars, c.Formulas, c.Initial);
        ExpectSameCalls(*model, 20, c.What);
    }
}

TEST(NativeProgramTest, StartNearTheCounterEnd) {
    const auto model = test::MakeRunningModel({"X", "Y"}, {"t", "X t -"}, {0, 0});
    model->StartStep = std::numeric_limits<int32_t>::max() - 25;
    model->ResetToInitialState();
    ExpectSameCalls(*model, 10, "counter end");
}

TEST(NativeProgramTest, ConstantsAreReadAtEveryCall) {
    const auto model = bench::LogisticLattice(64);
    const auto actual = model->Copy();
    const auto reference = model->Copy();
    const auto program = MakeNativeProgram(*actual, {});
    ASSERT_NE(program, nullptr);
    reference->SelectEngine(EngineKind::Reference);
    for (int call = 0; call < 30; ++call) {
        for (FormulaSystem* m : {actual.get(), reference.get()})
            m->ConstValues[1] = 3.5f + 0.01f * static_cast<float>(call);
        reference->Step();
        program->Step(*actual);
        ASSERT_EQ(StateDifference(*reference, *actual), "") << "call " << call;
    }
}

// The lines of this process's memory map that are writable and executable at once.
std::vector<std::string> WritableCodeMappings() {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range;
        std::string access;
        fields >> range >> access;
        if (access.size() >= 3 && access[1] == 'w' && access[2] == 'x')
            found.push_back(line);
    }
    return found;
}

// Code is written while it cannot run and runs while it cannot be written: no mapping is both,
// after programs of every kind are made, and after they ran.
TEST(NativeProgramTest, CodeIsNeverWritableAndExecutable) {
    ASSERT_TRUE(std::ifstream("/proc/self/maps").good());
    const auto small = bench::LogisticMap();
    const auto lattice = bench::LogisticLattice(1000);
    std::vector<std::unique_ptr<StepProgram>> programs;
    programs.push_back(MakeNativeProgram(*small, {}));
    for (const NamedOptions& set : OptionSets())
        programs.push_back(MakeNativeProgram(*lattice, set.Options));
    for (const auto& program : programs)
        ASSERT_NE(program, nullptr);
    EXPECT_EQ(WritableCodeMappings(), std::vector<std::string>{});
    programs.front()->Step(*small);
    for (std::size_t i = 1; i < programs.size(); ++i)
        programs[i]->Step(*lattice);
    EXPECT_EQ(WritableCodeMappings(), std::vector<std::string>{});
    EXPECT_EQ(CompareCalls(*lattice, {0, 2, 0}, 5), "");
}

// A ring of `size` cells, each a quarter of the sum of itself and its neighbours, plus
// 1e-6 / (itself - 0.5), plus 0.001 / (1 / (S - t)), which fails every cell at once when t
// reaches S, a failure that only the check of the divisor 1 / 0 shows (1 / inf is 0): cells
// that start at 0.5 fail at the first iteration.
std::unique_ptr<FormulaSystem> FailingRing(int size, const std::vector<int>& failing,
                                           Precision precision) {
    std::vector<std::string> vars;
    std::vector<float> initial;
    for (int i = 1; i <= size; ++i) {
        vars.push_back("X" + std::to_string(i));
        const bool fails = std::find(failing.begin(), failing.end(), i) != failing.end();
        initial.push_back(fails ? 0.5f : 0.1f + 0.3f * static_cast<float>(i % 7) / 7.0f);
    }
    std::vector<std::string> formulas;
    for (int i = 0; i < size; ++i) {
        const std::string& x = vars[static_cast<std::size_t>(i)];
        const std::string& l = vars[static_cast<std::size_t>((i + size - 1) % size)];
        const std::string& r = vars[static_cast<std::size_t>((i + 1) % size)];
        formulas.push_back(x + " " + l + " + " + r + " + 0.25 * 1 " + x +
                           " 0.5 - / 0.000001 * + 1 1 S t - / / 0.001 * +");
    }
    return test::MakeRunningModel(vars, formulas, initial, {"S"}, {7.0f}, precision);
}

// Lanes that fail at both ends of blocks and in the lanes a run's last block shares with the
// one before it, for every width (the run is cells 2..38): each failure made known once, the
// tally the reference's. Without failing cells, every cell fails at once at t = 7 through the
// part of the formula that reads no variable.
TEST(NativeProgramTest, FailedLanesAtTheEndsOfBlocksAndWhereBlocksOverlap) {
    for (const Precision precision : {Precision::Single, Precision::Double}) {
        const std::string in = precision == Precision::Double ? " in double" : "";
        // First and last lanes of blocks of 2, 4, 8 and 16 from cell 2, the overlapped lanes
        // of the last blocks (cells 23, 31, 35, 37 begin them), and the run's last cell.
        const std::vector<int> ends = {2, 3, 5, 9, 17, 18, 23, 31, 33, 35, 37, 38};
        ExpectSameCalls(*FailingRing(39, ends, precision), 12, "failing lanes" + in);
        for (int cell : {23, 31, 33, 35, 37}) {
            ExpectSameCalls(*FailingRing(39, {cell}, precision), 6,
                            "cell " + std::to_string(cell) + " failing" + in);
        }
        ExpectSameCalls(*FailingRing(39, {}, precision), 12, "all failing at t = 7" + in);
    }
}

// Rings whose shapes keep entries deeper than the registers (in the frame), call a function
// with such entries waiting, and divide by a cell at that depth, which fails where it is 0.5.
TEST(NativeProgramTest, DeepLatticeShapesGiveTheReferenceBits) {
    const std::vector<std::string> shapes = {
        "@l 1 2 3 4 5 6 7 8 9 10 @x Sin + + + + + + + + + + @r * 0.0001 * +",
        "@x 1 2 3 4 5 6 7 8 9 10 1 @x 0.5 - / + + + + + + + + + + 0.00001 * @l @r + 0.4 * +",
        "@x 1 2 3 4 5 6 7 8 9 10 11 @r ^ + + + + + + + + + + 0.00001 * @l 0.5 * +",
    };
    for (const std::string& shape : shapes) {
        const int size = 37;
        std::vector<std::string> vars;
        std::vector<float> initial;
        std::vector<std::string> formulas;
        for (int i = 1; i <= size; ++i) {
            vars.push_back("X" + std::to_string(i));
            initial.push_back(i % 9 == 4 ? 0.5f : 0.05f + 0.02f * static_cast<float>(i % 11));
        }
        for (int i = 0; i < size; ++i) {
            std::string formula = shape;
            const std::pair<const char*, int> slots[] = {{"@l", size - 1}, {"@x", 0}, {"@r", 1}};
            for (const auto& [slot, offset] : slots) {
                const std::string& cell = vars[static_cast<std::size_t>((i + offset) % size)];
                for (std::size_t at = formula.find(slot); at != std::string::npos;
                     at = formula.find(slot))
                    formula.replace(at, 2, cell);
            }
            formulas.push_back(formula);
        }
        for (const Precision precision : {Precision::Single, Precision::Double}) {
            const auto model = test::MakeRunningModel(vars, formulas, initial, {}, {}, precision);
            EXPECT_EQ(ChoiceOf(*MakeNativeProgram(*model, {0, 1, -1})).LaneFormulas, size - 2)
                << shape;
            ExpectSameCalls(*model, 8, shape + " in " + std::string(PrecisionName(precision)));
        }
    }
}

// Lattices of random shapes whose runs of cells (the ring's two wrapping cells aside) are
// about the lane widths, and cells that read only themselves, whose blocks run from the first
// variable to the last; both precisions.
TEST(NativeProgramTest, RandomLatticesAboutTheLaneWidthsGiveTheReferenceBits) {
    test::RandomModels models(20270105);
    const int runs[] = {2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 63, 65, 100};
    for (const Precision precision : {Precision::Single, Precision::Double}) {
        for (int run : runs) {
            for (const bool ring : {true, false}) {
                const test::ModelRecipe recipe =
                    ring ? models.Lattice(run + 2) : models.Lattice(run, false);
                const auto model = test::BuildRecipe(recipe, precision);
                ExpectSameCalls(*model, 30,
                                recipe.Family + " of " + std::to_string(recipe.VarCount) + " in " +
                                    std::string(PrecisionName(precision)));
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(NativeProgramTest, RandomModelsGiveTheReferenceBits) {
    test::RandomModels models(20261224);
    for (int i = 0; i < 400; ++i) {
        const auto model = models.Next();
        ExpectSameCalls(*model, 40, "random model " + std::to_string(i));
        if (HasFailure())
            return;
    }
}

TEST(NativeProgramTest, RandomModelsInDoubleGiveTheReferenceBits) {
    test::RandomModels models(20270104);
    for (int i = 0; i < 400; ++i) {
        const auto model = test::InDouble(*models.Next());
        ExpectSameCalls(*model, 40, "random model in double " + std::to_string(i));
        if (HasFailure())
            return;
    }
}

#else

TEST(NativeProgramTest, IsNotMadeWithoutACodeGenerator) {
    EXPECT_EQ(MakeNativeProgram(*bench::LogisticMap(), {}), nullptr);
}

#endif

} // namespace
} // namespace zorv
