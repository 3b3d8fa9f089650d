/*
 * Traces a curve of bifurcation points by stepping along its unit tangent and pulling each
 * predicted point back with Newton's method. ContinueSpecialCurve first moves the start onto the
 * curve with B held, then Walk goes once along the tangent and once against it, and both lists are
 * joined into one order. Each step runs through Equations, which fills buffers shared by the whole
 * follower, so what one call leaves there lasts only until the next. Multipliers and angles are
 * worked out at the end, for the points that were kept.
 */
#include "analysis/BifurcationCurves.h"

#include "analysis/Eigenvalues.h"
#include "analysis/LinearSystems.h"
#include "analysis/ParameterMap.h"
#include "analysis/Vectors.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

using Vector = std::vector<double>;

constexpr int CorrectorRounds = 16;
// A correction done within this many rounds lets the next step grow.
constexpr int QuickRounds = 4;
constexpr double StepGrowth = 1.5;
// In units of the step h: a correction longer than a fifth of the step rejects the point.
constexpr double MostCorrection = 0.2;
// The tangent may turn by about 14 degrees in one step; a sharper bend halves the step.
constexpr double LeastTurnCosine = 0.97;

// u = (x, A, B).
class CurveFollower {
public:
    CurveFollower(const FormulaSystem& model, const CurveSettings& settings)
        : ByA(model, settings.First), ByB(model, settings.Second), S(settings), N(ByA.VarCount()),
          M(N + 2) {
        Image.assign(N, 0.0);
        JacobianA.assign(N * (N + 1), 0.0);
        JacobianB.assign(N * (N + 1), 0.0);
        // One row short of square: Correct and Tangent each add the last row they need.
        System.assign((N + 1) * M, 0.0);
        Residual.assign(N + 1, 0.0);
        // Ranges 1 and 4 wide give width 1: with Step 0 the steps start at 0.01, grow to at most
        // 0.05, and the walk gives up below 1e-12.
        const double width = std::min(S.ToA - S.FromA, S.ToB - S.FromB);
        FirstStep = S.Step > 0.0 ? S.Step : width / 100.0;
        MostStep = std::max(FirstStep, width / 20.0);
        LeastStep = 1e-12 * std::max(1.0, width);
    }

    // The condition of the point's kind at u, and the multipliers there.
    bool Condition(const Vector& u, double& g, std::vector<std::complex<double>>* multipliers) {
        if (!MapAt(u, nullptr))
            return false;
        Vector monodromy(N * N);
        // Each row of JacobianA has N + 1 entries; the last is the derivative by A and is left out
        // here.
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t c = 0; c < N; ++c)
                monodromy[r * N + c] = JacobianA[r * (N + 1) + c];
        std::vector<std::complex<double>> mu = Eigenvalues(monodromy, static_cast<int>(N));
        if (S.Kind == SpecialKind::NeimarkSacker) {
            // Index 2 is the Neimark-Sacker product, which neither of the two zeros enters.
            g = TestFunctions(mu, 0.0, 0.0)[2];
        } else {
            const double shift = S.Kind == SpecialKind::Fold ? -1.0 : 1.0;
            for (std::size_t i = 0; i < N; ++i)
                monodromy[i * N + i] += shift;
            g = Determinant(monodromy, N);
        }
        if (multipliers != nullptr)
            *multipliers = std::move(mu);
        return std::isfinite(g);
    }

    // The n + 1 equations at u into Residual and their (n + 1) x (n + 2) Jacobian into System.
    bool Equations(const Vector& u) {
        double g = 0.0;
        if (!Condition(u, g, nullptr) || !MapAt(u, &JacobianB))
            return false;
        // These rows are copied before the differences below, whose calls of Condition overwrite
        // Image and JacobianA.
        for (std::size_t r = 0; r < N; ++r) {
            Residual[r] = Image[r] - u[r];
            for (std::size_t c = 0; c < N; ++c)
                System[r * M + c] = JacobianA[r * (N + 1) + c] - (r == c ? 1.0 : 0.0);
            System[r * M + N] = JacobianA[r * (N + 1) + N];
            System[r * M + N + 1] = JacobianB[r * (N + 1) + N];
        }
        Residual[N] = g;
        for (std::size_t c = 0; c < M; ++c) {
            // The step grows with the component, to 1e-3 at u[c] = 1000, and the quotient divides
            // by the spacing left after rounding.
            const double h = 1e-6 * std::max(1.0, std::fabs(u[c]));
            Vector up = u;
            Vector down = u;
            up[c] += h;
            down[c] -= h;
            double gUp = 0.0;
            double gDown = 0.0;
            if (!Condition(up, gUp, nullptr) || !Condition(down, gDown, nullptr))
                return false;
            System[N * M + c] = (gUp - gDown) / (up[c] - down[c]);
        }
        // The residual's map again: the differences overwrote Image.
        return MapAt(u, nullptr) && Finite();
    }

    // Newton's method on the curve's equations together with t . (u - anchor) = 0, which holds u
    // in the plane through anchor at right angles to t. u is changed in place, even on failure;
    // rounds is set only on success, and Undefined tells Walk that Equations failed rather than
    // the solver or the convergence.
    bool Correct(Vector& u, const Vector& t, const Vector& anchor, int* rounds = nullptr) {
        Undefined = false;
        for (int round = 1; round <= CorrectorRounds; ++round) {
            if (!Equations(u)) {
                Undefined = true;
                return false;
            }
            Vector system(M * M);
            Vector rhs(M);
            std::copy(System.begin(), System.end(), system.begin());
            for (std::size_t c = 0; c < M; ++c)
                system[(N + 1) * M + c] = t[c];
            for (std::size_t r = 0; r <= N; ++r)
                rhs[r] = -Residual[r];
            double offset = 0.0;
            for (std::size_t c = 0; c < M; ++c)
                offset += t[c] * (u[c] - anchor[c]);
            rhs[N + 1] = -offset;
            if (!SolveLinear(system, rhs, M))
                return false;
            for (std::size_t c = 0; c < M; ++c)
                u[c] += rhs[c];
            if (!std::all_of(u.begin(), u.end(), [](double v) { return std::isfinite(v); }))
                return false;
            // Convergence is judged by the update just made, so System and Residual still belong
            // to the u before it.
            if (Largest(rhs) <= 1e-12 * std::max(1.0, Largest(u))) {
                if (rounds != nullptr)
                    *rounds = round;
                return true;
            }
        }
        return false;
    }

    // The unit tangent at u, oriented as guess (Equations at u must be current).
    bool Tangent(const Vector& u, const Vector& guess, Vector& t) {
        // Correct leaves System at the point before its last update, so it is made again at u
        // itself.
        if (!Equations(u))
            return false;
        Vector system(M * M);
        std::copy(System.begin(), System.end(), system.begin());
        // The rows of System ask for a direction that leaves the equations unchanged to first
        // order, and this row asks guess . t = 1, which fixes the length and the sense. A curve at
        // right angles to guess makes the matrix singular.
        for (std::size_t c = 0; c < M; ++c)
            system[(N + 1) * M + c] = guess[c];
        t.assign(M, 0.0);
        t[N + 1] = 1.0;
        if (!SolveLinear(system, t, M))
            return false;
        const double length = Norm(t);
        for (double& x : t)
            x /= length;
        if (Dot(t, guess) < 0.0)
            for (double& x : t)
                x = -x;
        return true;
    }

    // From u along t until the curve ends or count points are made.
    BranchEnd Walk(Vector u, Vector t, std::size_t count, std::vector<Vector>& points) {
        double h = FirstStep;
        bool undefined = false;
        while (points.size() < count) {
            if (S.KeepGoing && !S.KeepGoing()) {
                Stopped = true;
                return BranchEnd::MaxPoints;
            }
            // The last failed try decides which end is told. With width 1, 34 halvings take a step
            // of 0.01 below the limit.
            if (h < LeastStep)
                return undefined ? BranchEnd::Undefined : BranchEnd::NoConvergence;
            Vector predicted(M);
            for (std::size_t c = 0; c < M; ++c)
                predicted[c] = u[c] + h * t[c];
            Vector next = predicted;
            int rounds = 0;
            Vector tangent;
            bool accepted = Correct(next, t, predicted, &rounds);
            undefined = !accepted && Undefined;
            if (accepted) {
                Vector moved(M);
                for (std::size_t c = 0; c < M; ++c)
                    moved[c] = next[c] - predicted[c];
                // The order matters: the tangent is only worked out for a point close to its
                // prediction, and the cosine needs that tangent.
                accepted = Norm(moved) <= MostCorrection * h && Tangent(next, t, tangent) &&
                           Dot(t, tangent) >= LeastTurnCosine;
            }
            if (!accepted) {
                h /= 2.0;
                continue;
            }
            const int outside = Outside(next);
            if (outside >= 0) {
                // The curve ends exactly at the edge of the range it leaves.
                const std::size_t c = N + static_cast<std::size_t>(outside);
                const double low = outside == 0 ? S.FromA : S.FromB;
                const double high = outside == 0 ? S.ToA : S.ToB;
                const double edge = next[c] < low ? low : high;
                // Linear interpolation to the edge: from A = 0.98 to 1.02 with the edge at 1,
                // share is 0.5.
                const double share = (edge - u[c]) / (next[c] - u[c]);
                Vector at(M);
                for (std::size_t i = 0; i < M; ++i)
                    at[i] = u[i] + share * (next[i] - u[i]);
                at[c] = edge;
                Vector held(M, 0.0);
                // With a unit vector as the condition, Newton's method keeps this constant at the
                // edge and moves the state and the other constant.
                held[c] = 1.0;
                const Vector anchor = at;
                // If the correction fails or the state is outside the box, no edge point is added,
                // but the end told is still Edge.
                if (Correct(at, held, anchor) && InBox(at))
                    points.push_back(at);
                return BranchEnd::Edge;
            }
            if (!InBox(next))
                return BranchEnd::Box;
            points.push_back(next);
            // From 0.01 with a limit of 0.05, four quick steps in a row reach the limit. A slower
            // correction keeps h as it is.
            if (rounds <= QuickRounds)
                h = std::min(h * StepGrowth, MostStep);
            u = std::move(next);
            t = std::move(tangent);
        }
        return BranchEnd::MaxPoints;
    }

    CurvePoint Point(const Vector& u) {
        CurvePoint point;
        point.State.assign(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(N));
        point.A = u[N];
        point.B = u[N + 1];
        double g = 0.0;
        // Multipliers stays empty where the map is undefined at u. Angle stays 0 for the other
        // kinds.
        if (Condition(u, g, &point.Multipliers) && S.Kind == SpecialKind::NeimarkSacker)
            point.Angle = NeimarkSackerAngle(point.Multipliers);
        return point;
    }

    std::size_t VarCount() const { return N; }
    // Set when KeepGoing returned false. Walk's MaxPoints then says nothing about the curve, so
    // callers check this first.
    bool Stopped = false;

private:
    // f^p at u into Image, the Jacobian by x and A into JacobianA, or, with byB, the one by x
    // and B there.
    bool MapAt(const Vector& u, Vector* byB) {
        ParameterMap& map = byB != nullptr ? ByB : ByA;
        // Each map differentiates by one constant only, yet both constants must be set, as the
        // other one moves along the curve too.
        map.SetConstant(S.First, u[N]);
        map.SetConstant(S.Second, u[N + 1]);
        const double lambda = byB != nullptr ? u[N + 1] : u[N];
        Vector& jacobian = byB != nullptr ? *byB : JacobianA;
        return map.Iterate(S.Period, u.data(), lambda, Image.data(), jacobian.data());
    }

    bool Finite() const {
        return std::all_of(System.begin(), System.end(), [](double v) { return std::isfinite(v); });
    }

    // 0 when A is outside its range, 1 when B is, else -1.
    int Outside(const Vector& u) const {
        if (!(S.FromA <= u[N] && u[N] <= S.ToA))
            return 0;
        if (!(S.FromB <= u[N + 1] && u[N + 1] <= S.ToB))
            return 1;
        return -1;
    }

    bool InBox(const Vector& u) const {
        // Variables beyond the end of Low are unbounded, so an empty box admits every state. High
        // must be at least as long as Low.
        for (std::size_t i = 0; i < N && i < S.Low.size(); ++i) {
            if (!(S.Low[i] <= u[i] && u[i] <= S.High[i]))
                return false;
        }
        return true;
    }

    // The order of declaration counts: N is initialised from ByA, and M from N.
    ParameterMap ByA, ByB;
    // A reference, so the settings must outlive the follower.
    const CurveSettings& S;
    std::size_t N, M;
    Vector Image, JacobianA, JacobianB, System, Residual;
    double FirstStep = 0.0, MostStep = 0.0, LeastStep = 0.0;
    bool Undefined = false;
};

} // namespace

SpecialCurve ContinueSpecialCurve(const FormulaSystem& model, const CurveSettings& settings,
                                  const std::vector<double>& state, double a, double b) {
    SpecialCurve curve;
    CurveFollower follower(model, settings);
    const std::size_t n = follower.VarCount();
    if (state.size() != n)
        return curve;
    Vector u = state;
    u.push_back(a);
    u.push_back(b);
    // The start onto the curve with B held, where it is the point found on the branch.
    Vector held(n + 2, 0.0);
    // Newton's method may move the state and A but not B. The same vector orients the tangent, so
    // the forward walk sets out towards rising B.
    held[n + 1] = 1.0;
    const Vector anchor = u;
    Vector t;
    if (!follower.Correct(u, held, anchor) || !follower.Tangent(u, held, t))
        return curve;
    // One place is kept for the start. With MaxPoints 1000 and 600 points forward, at most 399 are
    // left for the way back.
    const std::size_t most = std::max<std::size_t>(settings.MaxPoints, 1) - 1;
    std::vector<Vector> forward;
    std::vector<Vector> backward;
    curve.End = follower.Walk(u, t, most, forward);
    if (forward.size() < most && !follower.Stopped) {
        Vector back = t;
        for (double& x : back)
            x = -x;
        const BranchEnd end = follower.Walk(u, back, most - forward.size(), backward);
        // An Edge on the way back doesn't hide another reason found on the way forward.
        if (end != BranchEnd::Edge)
            curve.End = end;
    }
    if (follower.Stopped) {
        curve.Stopped = true;
        return curve;
    }
    // Points b1, b2 made backward and f1, f2 made forward are listed as b2, b1, start, f1, f2.
    for (auto point = backward.rbegin(); point != backward.rend(); ++point)
        curve.Points.push_back(follower.Point(*point));
    curve.Points.push_back(follower.Point(u));
    for (const Vector& point : forward)
        curve.Points.push_back(follower.Point(point));
    return curve;
}

} // namespace zorv
