#pragma once
// The run of a model, one tick at a time, as the run dialog drives it and zorv-batch runs it:
// the checks before a run, one engine call with the run's own tests after it, and the
// message that tells how the run ended. Texts are the system's own, as UTF-8 (ASCII).

#include "model/FormulaSystem.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace zorv {

// How the last run ended; the main window holds it and the run writes it.
namespace RunStatusValue {
inline constexpr int16_t None = 0;
inline constexpr int16_t Paused = -1;    // "Break", or No to the undefined-variable question
inline constexpr int16_t BrokenOff = -2; // a command of the main window closed the run
inline constexpr int16_t ExitCondition = 2;
inline constexpr int16_t AllUndefined = 3;
} // namespace RunStatusValue

enum class RunIcon { None, Exclamation, Stop, Question };

struct RunMessage {
    std::string Text;
    std::optional<std::string> Caption; // none: the box gives no caption of its own
    RunIcon Icon = RunIcon::None;
};

// The checks of "(Re)start &run", in their order: the first that fails, or nothing.
std::optional<RunMessage> CheckRunStart(const FormulaSystem* model, bool initialStateDefined);

// "One of the exit conditions is reached: " + the restriction text + " no more keeps".
std::string ExitConditionText(const FormulaSystem& model);

// The question asked when a variable has just become undefined: Yes goes on, No pauses.
const RunMessage& UndefinedVariableQuestion();

// What the run tells its caller during a tick.
class RunHooks {
public:
    virtual ~RunHooks() = default;
    // Right after the engine call, before the run's tests: show the step, draw the new points.
    virtual void AfterStep() = 0;
    // A variable has just become undefined: true to go on (Yes), false to stop (No). The run
    // dialog holds its timer back while the question is open.
    virtual bool AskContinue(const RunMessage& question) = 0;
};

class RunController {
public:
    RunController(FormulaSystem& model, int16_t& runStatus) : Model(model), Status(runStatus) {}

    // One engine call and the run's tests after it; true when the run has ended, with the
    // run status written. The model's arrays keep their sizes while the controller lives.
    bool Tick(RunHooks& hooks);
    // Up to `ticks` ticks (at least one) for hooks whose AfterStep looks at the last engine
    // call only, so that the calls go back to back (FormulaSystem::StepCalls): the same as
    // Tick that many times, ending at the first that ends the run, or before a further one
    // once stop is set; AfterStep comes once, after the last call. made gets the ticks made.
    bool Ticks(RunHooks& hooks, int32_t ticks, int32_t& made,
               const std::atomic<bool>* stop = nullptr);
    // "step " and the step counter.
    std::string ProgressText() const;
    // The message shown when the run closes, chosen by the run status; none for 0.
    std::optional<RunMessage> ClosingMessage() const;

private:
    FormulaSystem& Model;
    int16_t& Status;
    bool RunStateSeen = false; // HasRunState was true at an earlier tick
};

} // namespace zorv
