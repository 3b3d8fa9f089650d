#pragma once
// The largest Lyapunov exponent of a group of points over lanes, trajectory and tangent
// together: the points' iterations by PointLaneCode, their tangent vectors' products by
// PointTangentCode, and LyapunovEstimator's work on one direction (Lyapunov.cpp: the lengths,
// the division, the growth left alone while it is moderate, LogarithmSum) lane by lane with the
// same operations, so that each lane gives the bits of its point's own estimate. A lane whose
// trajectory or derivatives fail leaves the group: its point runs alone afterwards, from the
// start, by the routine of its own run. Nothing here allocates per point.

#include "analysis/LogarithmSum.h"
#include "analysis/PointGroups.h"
#include "model/PointLaneCode.h"
#include "model/PointTangentCode.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace zorv {

class PointExponents {
public:
    // Per worker: work space for the codes' width (the values code's, which the tangent code's
    // must equal).
    PointExponents(const PointLaneCode& values, const PointTangentCode& tangent);

    // Loads `lanes` points, setPoint(lane, model) setting each point's values on the worker's
    // model and resetting it to its initial state; lanes without a point run a copy of the
    // first, never looked at.
    template <typename SetPoint> void Load(FormulaSystem& model, int lanes, SetPoint&& setPoint) {
        Group.Active = 0;
        Alone = 0;
        for (int lane = 0; lane < Values.Width(); ++lane) {
            setPoint(lane < lanes ? lane : 0, model);
            Values.Load(Group, lane, model);
            if (!Tangent.Load(Space, lane, model) && lane < lanes)
                Alone |= 1u << lane;
        }
        Group.Active = ((1u << lanes) - 1) & ~Alone;
    }

    // The loaded points' estimates over transient + steps iterations, the last steps
    // averaged. False when the stop ended them.
    bool Run(uint64_t transient, uint64_t steps, const std::atomic<bool>* stop);

    // After Run: the lanes whose points must run alone, and the exponent of each of the others
    // (NaN when no iteration was averaged).
    uint32_t LanesAlone() const { return Alone; }
    double Exponent(int lane) const { return Exponents[static_cast<std::size_t>(lane)]; }

private:
    // A model of one variable: w = its Jacobian times v, lane by lane, then as Normalise
    // wants it: divided by its length (not average), or the lanes far from length 1 given.
    uint32_t MultiplyByJacobian(const double* v, double* w, bool average) const;
    // A state of the group's floats (its variables' rows) in double.
    void ToDoubles(const float* floats, double* doubles) const;
    // Each of the lanes divided by its length (an axis where that is 0 or not finite).
    void DivideByLengths(double* v, uint32_t lanes) const;
    // The estimator's work on the lanes' new vectors after an iteration (far: the lanes whose
    // vectors' rough squared length is outside the bounds of Lyapunov.h).
    void Normalise(double* v, bool average, uint32_t far);
    void Finish(uint64_t steps);

    const PointLaneCode& Values;
    const PointTangentCode& Tangent;
    int Width;
    int N;
    PointLaneGroup Group;
    PointTangentSpace Space;
    std::vector<double> State;         // the source state in double, variable by variable
    std::vector<double> Directions[2]; // the tangent vectors, the newest in Directions[Newest]
    // A model of one variable: the axis, and the derivative along it (its Jacobian).
    std::vector<double> Axis;
    std::vector<double> Jacobian;
    int Newest = 0;
    std::array<LogarithmSum, MostPointLanes> Sums{};
    std::array<double, MostPointLanes> Exponents{};
    uint32_t Pending = 0; // the lanes whose vector's growth is not summed yet
    uint32_t Alone = 0;
};

} // namespace zorv
