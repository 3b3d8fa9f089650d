/*
 * Turns the command's options into the settings of a continuation along one constant. Plain values
 * are copied or given defaults first, then the search box is worked out, and last a given start
 * state is put in the order of the variables and refined with the settings filled so far. A
 * refusal comes back as text, and an empty string means that the settings are ready.
 */
#include "explore/BranchSettings.h"

#include "analysis/FixedPoints.h"

namespace zorv {

namespace {

constexpr std::size_t DefaultMaxPoints = 1000;
constexpr std::size_t DefaultStarts = 1000;

// The state of --start in the order of the variables; the refusal, or empty.
std::string StartState(const FormulaSystem& model, const StartOption& start,
                       std::vector<double>& state) {
    const std::size_t n = static_cast<std::size_t>(model.VarCount);
    state.assign(n, 0.0);
    // Tracks which variables were named, since a value of 0 in state could be either given or
    // merely the initial fill.
    std::vector<bool> given(n, false);
    for (const auto& [name, value] : start.Values) {
        const std::optional<ValueTarget> target = FindValueTarget(model, name);
        if (!target || target->Is != ValueTarget::Kind::StartValue)
            return "--start: the model has no variable " + name;
        // Target indices count from 1, while state and given count from 0.
        const auto index = static_cast<std::size_t>(target->Index - 1);
        if (given[index])
            return "--start: " + name + " is given twice";
        given[index] = true;
        state[index] = value;
    }
    // A partial state is refused rather than filled up with zeros: with variables x and y, a start
    // that gives only x ends here, naming y.
    for (std::size_t i = 0; i < n; ++i) {
        if (!given[i])
            return "--start: no value for " + model.VarNames[i + 1];
    }
    return {};
}

std::string PeriodWords(int period) {
    return period == 1 ? std::string("the map") : "its iterate " + std::to_string(period);
}

} // namespace

std::string MakeBranchSettings(const CommandContext& context, const VaryPlan& vary,
                               ContinuationSettings& settings) {
    const ExploreOptions& options = context.Options;
    settings.Constant = vary.Target.Index;
    settings.From = vary.From;
    settings.To = vary.To;
    settings.Period = options.Period.value_or(1);
    settings.Step = options.Step.value_or(0.0);
    settings.MaxPoints = static_cast<std::size_t>(options.MaxPoints.value_or(DefaultMaxPoints));
    settings.SwitchAtFlip = options.SwitchAtFlip;
    settings.Starts = static_cast<std::size_t>(options.Starts.value_or(DefaultStarts));
    settings.Threads = context.Threads;
    std::optional<std::pair<double, double>> box;
    if (options.Box)
        box.emplace(options.Box->Low, options.Box->High);
    FixedPointSettings search;
    // The box is worked out by the fixed point search's own helper, with box left empty when the
    // option is absent, and only its two bounds are carried over.
    SetSearchBox(context.Model, box, search);
    settings.Low = search.Low;
    settings.High = search.High;
    if (options.Start && !options.Start->Values.empty()) {
        std::vector<double> start;
        const std::string refusal = StartState(context.Model, *options.Start, start);
        if (!refusal.empty())
            return refusal;
        // Has to come after the fields above, because the refinement reads the settings: the start
        // is tested as a fixed point of the chosen period with the constant at From.
        if (!RefineStart(context.Model, settings, start))
            return "--start: " + options.Start->Text + " is not a fixed point of " +
                   PeriodWords(settings.Period) + " at " + vary.Name + "=" + DoubleText(vary.From);
        settings.Start = start;
    }
    return {};
}

} // namespace zorv
