#include "model/RunController.h"

#include <string>

namespace zorv {

namespace {

RunMessage Refusal(std::string text) {
    return RunMessage{std::move(text), std::nullopt, RunIcon::Exclamation};
}

} // namespace

// The null test must precede the tests that read the model. A model without a prepared run state
// counts as all undefined, so it is refused here too.
std::optional<RunMessage> CheckRunStart(const FormulaSystem* model, bool initialStateDefined) {
    if (model == nullptr)
        return Refusal("No formulas are loaded");
    if (!initialStateDefined)
        return Refusal("Initial state is undefined");
    if (model->AllVariablesUndefined())
        return Refusal("All variables are undefined");
    if (model->ExitConditionReached())
        return RunMessage{ExitConditionText(*model), "Calculations are finished", RunIcon::Stop};
    return std::nullopt;
}

// The condition is looked up again at each call, so the model must still be in the state that met
// it. With a step limit of 50 reached, the middle part is "t<=50".
std::string ExitConditionText(const FormulaSystem& model) {
    return "One of the exit conditions is reached: " +
           model.RestrictionText(model.ExitConditionIndex()) + " no more keeps";
}

const RunMessage& UndefinedVariableQuestion() {
    static const RunMessage question{
        "One of the variables has become undefined. Continue the work?", "ATTENTION",
        RunIcon::Question};
    return question;
}

// The run's tests come in this order: all undefined, an exit condition, a new undefined
// variable; the first that holds decides. The engine's own counts answer the flag tests where it
// kept them, so that no test scans every variable after every call.
bool RunController::Tick(RunHooks& hooks) {
    int32_t made = 0;
    return Ticks(hooks, 1, made);
}

// Every tick but the last of a run of calls ended with none of the tests holding (StepCalls
// goes on only then), so the tests of the last call decide alone.
bool RunController::Ticks(RunHooks& hooks, int32_t ticks, int32_t& made,
                          const std::atomic<bool>* stop) {
    // The arrays are tested at the first tick that finds them, not at every engine call.
    if (!RunStateSeen)
        RunStateSeen = Model.HasRunState();
    if (RunStateSeen) {
        made = Model.StepCalls(ticks, stop);
    } else {
        Model.Step();
        made = 1;
    }
    hooks.AfterStep();
    const FormulaSystem::CallTally& tally = Model.LastCallTally;
    if (Model.AllUndefinedAfterCall()) {
        Status = RunStatusValue::AllUndefined;
        return true;
    }
    if (Model.HasExitConditions() && Model.ExitConditionReached()) {
        Status = RunStatusValue::ExitCondition;
        return true;
    }
    if (tally.Known ? tally.BecameUndefined : Model.VariableBecameUndefined()) {
        if (!hooks.AskContinue(UndefinedVariableQuestion())) {
            Status = RunStatusValue::Paused;
            return true;
        }
    }
    return false;
}

std::string RunController::ProgressText() const {
    return "step " + std::to_string(Model.StepCounter);
}

std::optional<RunMessage> RunController::ClosingMessage() const {
    switch (Status) {
    case RunStatusValue::BrokenOff:
        // The caption here is present but empty, which differs from the absent caption of a
        // refusal.
        return RunMessage{"Break of calculations", std::string(), RunIcon::None};
    case RunStatusValue::Paused:
        return RunMessage{"Pause in calculations", std::string(), RunIcon::None};
    case RunStatusValue::ExitCondition:
        return RunMessage{ExitConditionText(Model), "Calculations are finished", RunIcon::None};
    case RunStatusValue::AllUndefined:
        return RunMessage{"All variables have become undefined", "Calculations are impossible",
                          RunIcon::Stop};
    default:
        return std::nullopt;
    }
}

} // namespace zorv
