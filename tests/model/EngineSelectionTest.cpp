// When a model's program is made, which engine runs, and the guards that make a program that
// no longer fits its model give way to the reference evaluation.

#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include "ExactFloat.h"
#include "ModelBuilder.h"
#include "files/FormulaFileParser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorv {
namespace {

using test::Bits;
using test::MakeRunningModel;

// A model and its twin that only ever runs the reference, stepped together.
struct Twins {
    std::unique_ptr<FormulaSystem> Model;
    std::unique_ptr<FormulaSystem> Reference;
    explicit Twins(std::unique_ptr<FormulaSystem> model)
        : Model(std::move(model)), Reference(Model->Copy()) {}
    void Step(int calls) {
        for (int call = 0; call < calls; ++call) {
            Model->Step();
            Reference->ReferenceStep();
        }
    }
    void ExpectSame() const {
        EXPECT_EQ(Model->StepCounter, Reference->StepCounter);
        EXPECT_EQ(Model->BufferCount, Reference->BufferCount);
        EXPECT_EQ(Model->Undefined, Reference->Undefined);
        ASSERT_EQ(Model->Values.size(), Reference->Values.size());
        for (std::size_t i = 0; i < Model->Values.size(); ++i)
            EXPECT_EQ(Bits(Model->Values[i]), Bits(Reference->Values[i])) << i;
    }
};

TEST(EngineSelection, AModelMadeByHandRunsTheReferenceUntilAnEngineIsSelected) {
    auto model = MakeRunningModel({"X"}, {"X 1 +"}, {0.0f});
    EXPECT_EQ(model->ActiveEngine(), EngineKind::Reference);
    model->SelectEngine(EngineKind::Compiled);
    EXPECT_EQ(model->ActiveEngine(), EngineKind::Compiled);
    model->SelectEngine(EngineKind::Jit);
    EXPECT_EQ(model->ActiveEngine(), EngineThatRuns(EngineKind::Jit));
    model->SelectEngine(EngineKind::Reference);
    EXPECT_EQ(model->ActiveEngine(), EngineKind::Reference);
    model->SelectEngine(EngineKind::Compiled);
    model->Clear();
    EXPECT_EQ(model->ActiveEngine(), EngineKind::Reference);
}

TEST(EngineSelection, TheFormulaReaderSelectsTheEngineItIsGiven) {
    const auto read = [](const EngineOptions* engine) {
        std::istringstream file("dX/dt= X + 1;\n");
        std::ostringstream log;
        const auto model =
            engine ? ReadFormulaFile(file, log, nullptr, *engine) : ReadFormulaFile(file, log);
        return model ? model->ActiveEngine() : EngineKind::Reference;
    };
    EXPECT_EQ(read(nullptr), FastestEngine());
    const EngineOptions fastest;
    EXPECT_EQ(EngineAskedFor(fastest), FastestEngine());
    EXPECT_EQ(read(&fastest), FastestEngine());
    for (EngineKind engine : {EngineKind::Reference, EngineKind::Compiled, EngineKind::Jit}) {
        const EngineOptions options{engine, {1, 2, 0}};
        EXPECT_EQ(EngineAskedFor(options), engine);
        EXPECT_EQ(read(&options), EngineThatRuns(engine)) << EngineKindName(engine);
    }
}

// A copy runs the same program with its own working memory: the two runs do not meet.
TEST(EngineSelection, CopiesShareTheProgramAndNotTheirState) {
    auto model = MakeRunningModel({"X", "Y"}, {"1 A X 2 ^ * - Y +", "B X *"}, {0.1f, 0.1f},
                                  {"A", "B"}, {1.4f, 0.3f});
    model->SelectEngine(EngineKind::Compiled);
    auto copy = model->Copy();
    EXPECT_EQ(copy->ActiveEngine(), EngineKind::Compiled);
    auto reference = model->Copy();
    for (int call = 0; call < 50; ++call) {
        model->Step();
        if (call % 2 == 0)
            copy->Step();
        reference->ReferenceStep();
    }
    EXPECT_EQ(Bits(model->Values[1]), Bits(reference->Values[1]));
    EXPECT_EQ(copy->StepCounter, 250);
}

// Formulas changed after the engine was chosen: a program made for other counts gives way to
// the reference, and selecting again makes the program of the new formulas.
TEST(EngineSelection, AProgramThatNoLongerFitsGivesWayToTheReference) {
    Twins changed(MakeRunningModel({"X", "Y"}, {"X 1 +", "Y 2 *"}, {0.0f, 1.0f}));
    changed.Model->SelectEngine(EngineKind::Compiled);
    changed.Model->Formulas.pop_back(); // Y has no formula now
    changed.Reference->Formulas.pop_back();
    changed.Step(3);
    changed.ExpectSame();
    EXPECT_TRUE(changed.Model->Undefined[2]);
    changed.Model->SelectEngine(EngineKind::Compiled);
    changed.Step(3);
    changed.ExpectSame();

    // The program uses constant 2; the model's constants array is shorter than that.
    auto model = MakeRunningModel({"X"}, {"X 1 +"}, {0.0f}, {"A"}, {0.5f});
    model->Formulas[1] = CodeList(2);
    model->Formulas[1].Push(CodeItem::MakeIndexed('c', 1));
    model->Formulas[1].Push(CodeItem::MakeIndexed('c', 2));
    model->SelectEngine(EngineKind::Compiled);
    Twins shortConstants(std::move(model));
    shortConstants.Step(2);
    shortConstants.ExpectSame();
    EXPECT_TRUE(shortConstants.Model->Undefined[1]); // constant 2 is outside the model

    // Working memory that went missing.
    Twins noScratch(MakeRunningModel({"X"}, {"X 2 *"}, {1.0f}));
    noScratch.Model->SelectEngine(EngineKind::Compiled);
    noScratch.Model->ProgramScratch.clear();
    noScratch.Step(2);
    noScratch.ExpectSame();
    EXPECT_EQ(noScratch.Model->Values[1], 1048576.0f);
}

// The counts the engines keep for the run's tests, and a call without a run state.
TEST(EngineSelection, TheTallyIsKeptByTheCallThatCounted) {
    for (EngineKind engine : {EngineKind::Reference, EngineKind::Compiled}) {
        auto model = MakeRunningModel({"X", "Y"}, {"1 3 t - /", "Y 1 +"}, {0.0f, 0.0f});
        model->SelectEngine(engine);
        model->Step();
        EXPECT_TRUE(model->LastCallTally.Known);
        EXPECT_EQ(model->LastCallTally.UndefinedCount, 1);
        EXPECT_TRUE(model->LastCallTally.BecameUndefined);
        model->Step();
        EXPECT_EQ(model->LastCallTally.UndefinedCount, 1);
        EXPECT_FALSE(model->LastCallTally.BecameUndefined);
        model->Values.clear(); // no run state: the call does nothing and counts nothing
        model->Step();
        EXPECT_FALSE(model->LastCallTally.Known);
    }
}

} // namespace
} // namespace zorv
