#pragma once
// The runs of a family's points in groups over the lanes of native code (see
// model/PointLaneCode.h): a group's points go iteration by iteration together, each giving
// exactly what its own run gives. Where a formula fails in a lane, the lane leaves the group
// (masked: it is still computed, and never looked at again) and its point goes on alone from
// the state before that iteration, on the worker's model, by the routine of the point's own run.
// Nothing here allocates per point.

#include "analysis/FamilyPoints.h"
#include "analysis/Measures.h"
#include "model/PointLaneCode.h"
#include "model/StopAsked.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace zorv {

inline constexpr int MostPointLanes = 16;

// The iterations of the group's active lanes: `quiet` of them in as few calls as the stop
// allows, then `watched` one at a time, after each of which watch(lane, number) sees every
// lane that made it (its newest state). A lane whose formula failed at iteration `number`
// leaves the group after failed(lane, number), before anything else of that iteration.
// Gives false when the stop ended the runs.
template <typename Watch, typename Failed>
bool RunGroup(const PointLaneCode& code, PointLaneGroup& group, uint64_t quiet, uint64_t watched,
              Watch&& watch, Failed&& failed, const std::atomic<bool>* stop) {
    uint64_t made = 0;
    const uint64_t total = quiet + watched;
    const auto leave = [&] {
        for (int lane = 0; lane < code.Width(); ++lane) {
            if (group.Failed & (1u << lane)) {
                failed(lane, made);
                group.Active &= ~(1u << lane);
            }
        }
        group.Failed = 0;
    };
    while (made < quiet && group.Active != 0) {
        if (StopAsked(stop))
            return false;
        const uint64_t piece = std::min<uint64_t>(quiet - made, code.IterationsPerPiece());
        made += code.Advance(group, static_cast<uint32_t>(piece));
        leave();
    }
    while (made < total && group.Active != 0) {
        if (StopAsked(stop))
            return false;
        made += code.Advance(group, 1);
        leave();
        for (int lane = 0; lane < code.Width(); ++lane) {
            if (group.Active & (1u << lane))
                watch(lane, made);
        }
    }
    return !StopAsked(stop);
}

// Loads `lanes` points into the group, setPoint(lane, model) setting each point's values on
// the worker's model and resetting it to its initial state; lanes without a point run a copy
// of the first, which is never looked at.
template <typename SetPoint>
void LoadGroup(const PointLaneCode& code, PointLaneGroup& group, FormulaSystem& model, int lanes,
               SetPoint&& setPoint) {
    for (int lane = 0; lane < code.Width(); ++lane) {
        setPoint(lane < lanes ? lane : 0, model);
        code.Load(group, lane, model);
    }
    group.Active = (1u << lanes) - 1;
}

// EscapeIteration(count) of each of `lanes` points into escaped[lane].
template <typename SetPoint>
void GroupEscapes(const PointLaneCode& code, PointLaneGroup& group, FormulaSystem& model, int lanes,
                  SetPoint&& setPoint, uint64_t count, uint64_t* escaped,
                  const std::atomic<bool>* stop) {
    LoadGroup(code, group, model, lanes, setPoint);
    std::fill(escaped, escaped + lanes, 0);
    // An iteration a formula failed in leaves some variable undefined.
    RunGroup(
        code, group, count, 0, [](int, uint64_t) {},
        [&](int lane, uint64_t number) { escaped[lane] = number; }, stop);
}

// PeriodFinder::Run of each of `lanes` points into periods[lane]; rings holds a ring of
// settings.MaxPeriod + 1 (at least 2) states for every lane of the code.
template <typename SetPoint>
void GroupPeriods(const PointLaneCode& code, PointLaneGroup& group, FormulaSystem& model, int lanes,
                  SetPoint&& setPoint, const PeriodSettings& settings, double* rings, int* periods,
                  const std::atomic<bool>* stop) {
    LoadGroup(code, group, model, lanes, setPoint);
    const int n = code.VarCount();
    const int capacity = std::max(settings.MaxPeriod, 1) + 1;
    const auto ringOf = [&](int lane) {
        return rings + static_cast<std::size_t>(lane) * static_cast<std::size_t>(capacity) *
                           static_cast<std::size_t>(n);
    };
    const uint64_t total = settings.Transient + settings.Steps;
    const uint64_t watched = std::min<uint64_t>(total, static_cast<uint64_t>(capacity));
    uint32_t undefined = 0;
    const bool done = RunGroup(
        code, group, total - watched, watched,
        [&](int lane, uint64_t number) {
            double* slot = ringOf(lane) +
                           (number % static_cast<uint64_t>(capacity)) * static_cast<uint64_t>(n);
            for (int var = 1; var <= n; ++var)
                slot[var - 1] = code.Value(group, lane, var);
        },
        [&](int lane, uint64_t) { undefined |= 1u << lane; }, stop);
    for (int lane = 0; lane < lanes; ++lane)
        periods[lane] = !done || (undefined & (1u << lane))
                            ? 0
                            : PeriodOfStates(ringOf(lane), n, capacity, total, settings);
}

// Where each lane's point records its orbit: Record slots of the variables' values (in double
// too where given) and the number recorded.
struct LaneOrbits {
    std::array<float*, MostPointLanes> Values{};
    std::array<double*, MostPointLanes> Doubles{};
    std::array<uint32_t*, MostPointLanes> Counts{};
};

// RecordOrbits (without `last`) for each of `lanes` points: setPoint(lane, model) sets the
// point's values on the worker's model and resets it to its initial state.
template <typename SetPoint>
void RecordGroupOrbits(const PointLaneCode& code, PointLaneGroup& group, FormulaSystem& model,
                       int lanes, SetPoint&& setPoint, std::span<const int16_t> vars,
                       uint64_t transient, std::size_t record, const LaneOrbits& out,
                       const std::atomic<bool>* stop) {
    LoadGroup(code, group, model, lanes, setPoint);
    for (int lane = 0; lane < lanes; ++lane)
        *out.Counts[static_cast<std::size_t>(lane)] = 0;
    const std::size_t each = vars.size();
    RunGroup(
        code, group, transient, record,
        [&](int lane, uint64_t) {
            const auto l = static_cast<std::size_t>(lane);
            uint32_t& count = *out.Counts[l];
            for (std::size_t v = 0; v < each; ++v) {
                const double value = code.Value(group, lane, vars[v]);
                if (out.Doubles[l] != nullptr)
                    out.Doubles[l][count * each + v] = value;
                out.Values[l][count * each + v] = static_cast<float>(value);
            }
            ++count;
        },
        [&](int lane, uint64_t number) {
            const auto l = static_cast<std::size_t>(lane);
            // The point's own run from the state before the failing iteration.
            setPoint(lane, model);
            code.Resume(group, lane, model, true);
            const uint64_t before = number - 1;
            uint32_t& count = *out.Counts[l];
            const uint64_t quiet = before < transient ? transient - before : 0;
            const std::size_t offset = count * each;
            count +=
                RecordOrbits(model, vars, quiet, record - count, out.Values[l] + offset, nullptr,
                             stop, out.Doubles[l] != nullptr ? out.Doubles[l] + offset : nullptr)
                    .Count;
        },
        stop);
}

} // namespace zorv
