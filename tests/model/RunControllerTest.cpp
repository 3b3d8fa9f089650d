#include "model/RunController.h"

#include "ModelBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace zorv {
namespace {

using test::MakeModel;
using test::MakeRunningModel;

// Records what the run tells its caller and answers the question from a script.
class RecordingHooks : public RunHooks {
public:
    explicit RecordingHooks(std::vector<bool> answers = {}) : Answers(std::move(answers)) {}
    void AfterStep() override { ++Steps; }
    bool AskContinue(const RunMessage& question) override {
        Questions.push_back(question);
        // With the script used up the answer is Yes, so a test that expects no question passes no
        // answers and looks at Questions instead.
        const bool answer = Answers.empty() ? true : Answers.front();
        if (!Answers.empty())
            Answers.erase(Answers.begin());
        return answer;
    }
    int Steps = 0;
    std::vector<RunMessage> Questions;
    std::vector<bool> Answers;
};

// X = 1 / (3 - t): fails in the third iteration of the first call.
constexpr const char* FailsAtThree = "1 3 t - /";

// The ASSERT returns from this helper only, which is enough to keep the lines below from reading
// an empty optional. The calling test goes on.
void ExpectMessage(const std::optional<RunMessage>& message, const std::string& text,
                   const std::optional<std::string>& caption, RunIcon icon) {
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->Text, text);
    EXPECT_EQ(message->Caption, caption);
    EXPECT_EQ(message->Icon, icon);
}

TEST(RunController, StartChecksComeInTheirOrder) {
    // Without a model the second argument makes no difference: the missing model is reported
    // first.
    for (const bool defined : {false, true})
        ExpectMessage(CheckRunStart(nullptr, defined), "No formulas are loaded", std::nullopt,
                      RunIcon::Exclamation);

    auto model = MakeRunningModel({"X"}, {"X"}, {0.0f});
    // Variables count from 1. From here three reasons against a start hold at once, and each check
    // below takes the foremost away to uncover the next.
    model->Undefined[1] = 1;
    model->StepLimitSet = true; // StepLimit 0, StepCounter 0: the limit holds as well
    ExpectMessage(CheckRunStart(model.get(), false), "Initial state is undefined", std::nullopt,
                  RunIcon::Exclamation);
    ExpectMessage(CheckRunStart(model.get(), true), "All variables are undefined", std::nullopt,
                  RunIcon::Exclamation);
    model->Undefined[1] = 0;
    // The limit counts as reached when the counter equals it, here 0 and 0. This check shows the
    // Stop icon, while the same kind of text has no icon as a closing message.
    ExpectMessage(CheckRunStart(model.get(), true),
                  "One of the exit conditions is reached: t<=0 no more keeps",
                  std::string("Calculations are finished"), RunIcon::Stop);
    // With the last reason gone the result is empty, which means that the run may start.
    model->StepLimitSet = false;
    EXPECT_FALSE(CheckRunStart(model.get(), true).has_value());
}

TEST(RunController, AllVariablesUndefinedEndsTheRun) {
    auto model = MakeRunningModel({"X"}, {FailsAtThree}, {0.0f});
    int16_t status = RunStatusValue::None;
    RunController run(*model, status);
    RecordingHooks hooks;
    // The divisor is 2, then 1, then 0, so the call ends at t = 3 with X undefined. X is the only
    // variable, so the run ends without a question.
    EXPECT_TRUE(run.Tick(hooks));
    EXPECT_EQ(status, RunStatusValue::AllUndefined);
    // The hook is called once for a tick, not once for each of its three iterations.
    EXPECT_EQ(hooks.Steps, 1);
    EXPECT_TRUE(hooks.Questions.empty());
    EXPECT_EQ(run.ProgressText(), "step 3");
    ExpectMessage(run.ClosingMessage(), "All variables have become undefined",
                  std::string("Calculations are impossible"), RunIcon::Stop);
}

TEST(RunController, AnExitConditionEndsTheRun) {
    auto model = MakeRunningModel({"X"}, {"X 1 +"}, {5.0f});
    // Record 0 is a placeholder that RestrictionCount leaves out. Record 1 is about variable 1 and
    // has only an upper bound, 25; the two flags say which bounds apply.
    model->Restrictions = {Restriction{}, Restriction{1, 0.0f, 25.0f, false, true}};
    model->RestrictionCount = 1;
    int16_t status = RunStatusValue::None;
    RunController run(*model, status);
    RecordingHooks hooks;
    EXPECT_FALSE(run.Tick(hooks)); // 15
    EXPECT_FALSE(run.Tick(hooks)); // 25 is inside
    // The condition is looked at after a whole tick. X passes 25 in iteration 21, yet the tick
    // goes on to t = 30 and X = 35.
    EXPECT_TRUE(run.Tick(hooks));  // 35
    EXPECT_EQ(status, RunStatusValue::ExitCondition);
    EXPECT_EQ(hooks.Steps, 3);
    EXPECT_EQ(run.ProgressText(), "step 30");
    ExpectMessage(run.ClosingMessage(),
                  "One of the exit conditions is reached: X<= 25.000000 no more keeps",
                  std::string("Calculations are finished"), RunIcon::None);
}

TEST(RunController, TheQuestionDecidesWhetherTheRunGoesOn) {
    struct Case {
        bool Answer;
        bool Finished;
        int16_t Status;
    };
    for (const Case c :
         {Case{true, false, RunStatusValue::None}, Case{false, true, RunStatusValue::Paused}}) {
        SCOPED_TRACE(c.Answer ? "Yes" : "No");
        // Y = t cannot fail, so one variable stays defined at t = 3 and the run asks instead of
        // ending.
        auto model = MakeRunningModel({"X", "Y"}, {FailsAtThree, "t"}, {0.0f, 0.0f});
        int16_t status = RunStatusValue::None;
        RunController run(*model, status);
        RecordingHooks hooks({c.Answer});
        EXPECT_EQ(run.Tick(hooks), c.Finished);
        EXPECT_EQ(status, c.Status);
        ASSERT_EQ(hooks.Questions.size(), 1u);
        ExpectMessage(hooks.Questions[0],
                      "One of the variables has become undefined. Continue the work?",
                      std::string("ATTENTION"), RunIcon::Question);
        if (c.Finished) {
            ExpectMessage(run.ClosingMessage(), "Pause in calculations", std::string(),
                          RunIcon::None);
            continue;
        }
        // The next call makes one iteration and asks nothing: no variable newly failed.
        EXPECT_FALSE(run.Tick(hooks));
        // The script is empty by now, so a second question would be answered Yes and show only in
        // this count.
        EXPECT_EQ(hooks.Questions.size(), 1u);
        // The first tick stopped at t = 3, and the undefined X holds this one to a single
        // iteration.
        EXPECT_EQ(run.ProgressText(), "step 4");
        EXPECT_FALSE(run.ClosingMessage().has_value());
    }
}

TEST(RunController, ClosingMessagesByStatus) {
    auto model = MakeRunningModel({"X"}, {"X"}, {0.0f});
    int16_t status = RunStatusValue::BrokenOff;
    RunController run(*model, status);
    ExpectMessage(run.ClosingMessage(), "Break of calculations", std::string(), RunIcon::None);
    // One controller serves for every status, because the message follows the variable and not the
    // way the run got there.
    for (const int16_t other : {int16_t{0}, int16_t{1}, int16_t{4}, int16_t{-3}}) {
        status = other;
        EXPECT_FALSE(run.ClosingMessage().has_value()) << other;
    }
    // Status 2 is built anew when the run closes: no condition holds any more, so the
    // restriction text is empty.
    status = RunStatusValue::ExitCondition;
    ExpectMessage(run.ClosingMessage(), "One of the exit conditions is reached:  no more keeps",
                  std::string("Calculations are finished"), RunIcon::None);
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

// The run's tests read the counts an engine kept: they decide as the scans of every flag do,
// with each engine, tick by tick.
TEST(RunController, TheTestsDecideAlikeWithEveryEngine) {
    struct Outcome {
        bool Ended;
        int16_t Status;
        std::size_t Questions;
        int32_t Step;
        bool operator==(const Outcome&) const = default;
    };
    std::vector<Outcome> expected;
    for (EngineKind engine : {EngineKind::Reference, EngineKind::Compiled, EngineKind::Jit}) {
        auto model =
            MakeRunningModel({"X", "Y", "Z"}, {FailsAtThree, "X", "Z 2 / 1 +"}, {0.0f, 0.0f, 0.0f});
        model->SelectEngine(engine);
        int16_t status = RunStatusValue::None;
        RunController run(*model, status);
        RecordingHooks hooks({true, false});
        std::vector<Outcome> outcomes;
        for (int tick = 0; tick < 4; ++tick) {
            const bool ended = run.Tick(hooks);
            outcomes.push_back({ended, status, hooks.Questions.size(), model->StepCounter});
            if (model->ActiveEngine() != EngineKind::Jit) {
                EXPECT_TRUE(model->LastCallTally.Known);
            }
            if (ended)
                break;
        }
        if (expected.empty())
            expected = outcomes;
        EXPECT_EQ(outcomes, expected) << EngineKindName(engine);
    }
    // X fails in the first call, Y in the second (No pauses the run there).
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[1], (Outcome{true, RunStatusValue::Paused, 2, 4}));
}

// Ticks in runs of calls end where Tick one by one ends, with the same status, question,
// step and values; the hooks hear of the last call only. Every engine, and every ending: an
// exit condition by the step limit or by a restriction, a question answered No, a stop.
TEST(RunController, RunsOfCallsEndWhereTicksEnd) {
    struct Case {
        const char* What;
        std::vector<std::string> Formulas;
        int32_t StepLimit; // 0: none
        bool Restricted;   // X <= 95
        bool Stop;
    };
    const Case cases[] = {
        {"step limit", {"X 1 +", "Y 2 /"}, 47, false, false},
        {"restriction", {"X 1 +", "Y 2 /"}, 0, true, false},
        {"question", {"X 1 +", "1 57 t - /"}, 0, false, false},
        {"stop", {"X 1 +", "Y 2 /"}, 0, false, true},
    };
    for (const Case& c : cases) {
        for (EngineKind engine : {EngineKind::Reference, EngineKind::Compiled, EngineKind::Jit}) {
            SCOPED_TRACE(std::string(c.What) + ", " + std::string(EngineKindName(engine)));
            auto one = MakeRunningModel({"X", "Y"}, c.Formulas, {0.0f, 1.0f});
            one->SelectEngine(engine);
            if (c.StepLimit > 0) {
                one->StepLimitSet = true;
                one->StepLimit = c.StepLimit;
            }
            if (c.Restricted) {
                one->Restrictions = {Restriction{}, Restriction{1, 0.0f, 95.0f, false, true}};
                one->RestrictionCount = 1;
            }
            auto many = one->Copy();
            int16_t oneStatus = RunStatusValue::None;
            RunController oneRun(*one, oneStatus);
            RecordingHooks oneHooks({false});
            int ticks = 0;
            while (!oneRun.Tick(oneHooks) && ++ticks < (c.Stop ? 1 : 1000)) {
            }
            int16_t manyStatus = RunStatusValue::None;
            RunController manyRun(*many, manyStatus);
            RecordingHooks manyHooks({false});
            std::atomic<bool> stop = c.Stop;
            int32_t made = 0;
            const bool ended = manyRun.Ticks(manyHooks, 1000, made, &stop);
            EXPECT_EQ(ended, !c.Stop);
            EXPECT_EQ(made, c.Stop ? 1 : oneHooks.Steps);
            EXPECT_EQ(manyHooks.Steps, 1);
            EXPECT_EQ(manyStatus, oneStatus);
            EXPECT_EQ(manyHooks.Questions.size(), oneHooks.Questions.size());
            EXPECT_EQ(many->StepCounter, one->StepCounter);
            EXPECT_EQ(many->Values, one->Values);
            EXPECT_EQ(many->PrevValues, one->PrevValues);
            EXPECT_EQ(many->Undefined, one->Undefined);
            EXPECT_EQ(many->Buffers, one->Buffers);
        }
    }
}

// A controller that meets a model without its arrays leaves it alone, and steps it from the
// first tick that finds them; a step limit or a restriction is an exit condition to test.
TEST(RunController, TheArraysAreLookedForUntilFound) {
    auto model = MakeModel({"X"}, {"X 1 +"});
    int16_t status = RunStatusValue::None;
    RunController run(*model, status);
    RecordingHooks hooks;
    // Without arrays no variable has a value.
    EXPECT_TRUE(run.Tick(hooks));
    EXPECT_EQ(status, RunStatusValue::AllUndefined);
    EXPECT_EQ(model->StepCounter, 0);
    EXPECT_FALSE(model->HasExitConditions());
    model->PrepareRunState();
    model->SetStartValue(1, 2.0f);
    model->ResetToInitialState();
    status = RunStatusValue::None;
    EXPECT_FALSE(run.Tick(hooks));
    EXPECT_EQ(model->StepCounter, 10);
    EXPECT_EQ(model->Values[1], 12.0f);
    EXPECT_FALSE(run.Tick(hooks));
    EXPECT_EQ(model->Values[1], 22.0f);

    model->StepLimitSet = true;
    model->StepLimit = 30;
    EXPECT_TRUE(model->HasExitConditions());
    EXPECT_TRUE(run.Tick(hooks));
    EXPECT_EQ(status, RunStatusValue::ExitCondition);
    model->StepLimitSet = false;
    model->Restrictions = {Restriction{}, Restriction{1, 0.0f, 25.0f, false, true}};
    model->RestrictionCount = 1;
    EXPECT_TRUE(model->HasExitConditions());
    EXPECT_EQ(model->ExitConditionIndex(), 1);
}

} // namespace
} // namespace zorv
