#include "analysis/Continuation.h"

#include "analysis/Eigenvalues.h"
#include "analysis/FixedPoints.h"
#include "analysis/LinearSystems.h"
#include "analysis/ParameterMap.h"
#include "analysis/Vectors.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

using Vector = std::vector<double>;

constexpr int CorrectorRounds = 12;
constexpr int QuickRounds = 3;
constexpr double StepGrowth = 1.5;
// A corrected point this far from its prediction, in steps, or a tangent turned by more
// than this cosine, means the branch bends within the step: the step is halved.
constexpr double MostCorrection = 0.2;
constexpr double LeastTurnCosine = 0.97;
constexpr int LocatorRounds = 200;
constexpr int SearchPlaces = 8;

Vector Along(const Vector& u, double h, const Vector& t) {
    Vector v(u.size());
    for (std::size_t i = 0; i < u.size(); ++i)
        v[i] = u[i] + h * t[i];
    return v;
}

// A point of a branch with what the steps and the locator need: u = (x, lambda), the unit
// tangent, the test functions and the point as reported.
struct Node {
    Vector U;
    Vector T;
    TestValues Tests{};
    BranchPoint Point;
    double Parameter() const { return U.back(); }
};

class Continuer {
public:
    Continuer(const FormulaSystem& model, const ContinuationSettings& settings)
        : Map(model, settings.Constant), S(settings), N(Map.VarCount()), M(N + 1) {
        Image.assign(N, 0.0);
        Jacobian.assign(N * M, 0.0);
        const double width = S.To - S.From;
        FirstStep = S.Step > 0.0 ? S.Step : width / 100.0;
        MostStep = std::max(FirstStep, width / 20.0);
        LeastStep = 1e-12 * std::max(1.0, width);
    }

    // Newton's method on f^p(x; lambda) = x with the condition t . (u - anchor) = 0.
    bool Correct(int p, Vector& u, const Vector& t, const Vector& anchor, int* rounds = nullptr) {
        Undefined = false;
        Vector system(M * M);
        Vector rhs(M);
        for (int round = 1; round <= CorrectorRounds; ++round) {
            if (!Residual(p, u)) {
                Undefined = true;
                return false;
            }
            for (std::size_t r = 0; r < N; ++r) {
                for (std::size_t c = 0; c < M; ++c)
                    system[r * M + c] = Jacobian[r * M + c];
                rhs[r] = -Image[r];
            }
            for (std::size_t c = 0; c < M; ++c)
                system[N * M + c] = t[c];
            Vector offset(M);
            for (std::size_t c = 0; c < M; ++c)
                offset[c] = u[c] - anchor[c];
            rhs[N] = -Dot(t, offset);
            // Near a branch point the system is nearly singular and the steps stay above
            // rounding while the residual is at it already.
            const double off = Largest(rhs);
            if (off == 0.0 || (round > 1 && off <= 1e-15 * std::max(1.0, Largest(u)))) {
                if (rounds != nullptr)
                    *rounds = round;
                return true;
            }
            if (!SolveLinear(system, rhs, M))
                return false;
            for (std::size_t c = 0; c < M; ++c)
                u[c] += rhs[c];
            if (!std::all_of(u.begin(), u.end(), [](double v) { return std::isfinite(v); }))
                return false;
            if (Largest(rhs) <= 1e-12 * std::max(1.0, Largest(u))) {
                if (rounds != nullptr)
                    *rounds = round;
                return true;
            }
        }
        return false;
    }

    // The point at u with its tangent, oriented as guess; false where the map is undefined.
    bool MakeNode(int p, const Vector& u, const Vector& guess, Node& node) {
        if (!Residual(p, u))
            return false;
        Vector system(M * M);
        Vector t(M, 0.0);
        std::copy(Jacobian.begin(), Jacobian.end(), system.begin());
        for (std::size_t c = 0; c < M; ++c)
            system[N * M + c] = guess[c];
        t[N] = 1.0;
        if (!SolveLinear(system, t, M))
            return false;
        const double length = Norm(t);
        for (double& x : t)
            x /= length;
        if (Dot(t, guess) < 0.0)
            for (double& x : t)
                x = -x;
        Vector bordered(M * M);
        std::copy(Jacobian.begin(), Jacobian.end(), bordered.begin());
        for (std::size_t c = 0; c < M; ++c)
            bordered[N * M + c] = t[c];
        const double determinant = Determinant(bordered, M);

        Vector monodromy(N * N);
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t c = 0; c < N; ++c)
                monodromy[r * N + c] = Jacobian[r * M + c] + (r == c ? 1.0 : 0.0);
        node.U = u;
        node.T = t;
        node.Point = BranchPoint{};
        node.Point.Parameter = u[N];
        node.Point.State.assign(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(N));
        node.Point.Multipliers = Eigenvalues(monodromy, static_cast<int>(N));
        node.Point.Stable =
            std::all_of(node.Point.Multipliers.begin(), node.Point.Multipliers.end(),
                        [](const std::complex<double>& m) { return std::abs(m) < 1.0; });
        node.Tests = TestFunctions(node.Point.Multipliers, t[N], determinant);
        return true;
    }

    // The branch through start, from it along its tangent (oriented as guess) and, when
    // bothWays, against it too.
    Branch Follow(int p, const Vector& start, const Vector& guess, bool bothWays, double step) {
        Branch branch;
        branch.Period = p;
        Node first;
        if (!MakeNode(p, start, guess, first)) {
            branch.End = BranchEnd::Undefined;
            return branch;
        }
        const std::size_t most = std::max<std::size_t>(S.MaxPoints, 1) - 1;
        std::vector<Node> forward;
        branch.End = Walk(p, first, step, most, forward);
        std::vector<Node> backward;
        if (bothWays && forward.size() < most) {
            // The other way along: the tangent and the test functions made with it change sign.
            Node reversed = first;
            for (double& x : reversed.T)
                x = -x;
            for (std::size_t k = 0; k < TestedKinds.size(); ++k) {
                if (TestedKinds[k] == SpecialKind::Fold || TestedKinds[k] == SpecialKind::Branch)
                    reversed.Tests[k] = -reversed.Tests[k];
            }
            const BranchEnd end = Walk(p, reversed, step, most - forward.size(), backward);
            if (end != BranchEnd::Edge)
                branch.End = end;
        }
        for (auto node = backward.rbegin(); node != backward.rend(); ++node)
            branch.Points.push_back(std::move(node->Point));
        branch.Points.push_back(first.Point);
        for (Node& node : forward)
            branch.Points.push_back(std::move(node.Point));
        return branch;
    }

    // The doubled cycle's branch from a flip point of f^p: a point a distance along the flip
    // eigenvector, corrected with that distance held; the distance is cut until the point
    // found is a new cycle near the flip and not the old branch again.
    std::optional<Branch> Doubled(int p, const BranchPoint& flip) {
        const Vector v = FlipVector(p, flip);
        if (v.empty())
            return std::nullopt;
        Vector t(M, 0.0);
        std::copy(v.begin(), v.end(), t.begin());
        const double scale = std::max(1.0, Largest(flip.State));
        for (double distance = 1e-3 * scale; distance >= 1e-9 * scale; distance /= 10.0) {
            Vector u(M);
            for (std::size_t i = 0; i < N; ++i)
                u[i] = flip.State[i] + distance * v[i];
            u[N] = flip.Parameter;
            const Vector anchor = u;
            if (!Correct(2 * p, u, t, anchor))
                continue;
            if (!(std::fabs(u[N] - flip.Parameter) <= distance))
                continue;
            // Not a point of the old branch: f^p moves it across the flip point.
            if (!Map.Iterate(p, u.data(), u[N], Image.data(), nullptr))
                continue;
            Vector moved(N);
            for (std::size_t i = 0; i < N; ++i)
                moved[i] = Image[i] - u[i];
            if (!(Norm(moved) >= distance))
                continue;
            if (!InRange(u))
                return std::nullopt;
            Branch branch = Follow(2 * p, u, t, false, std::min(FirstStep, distance));
            return branch;
        }
        return std::nullopt;
    }

    // A point of the branch of period p at exactly lambda, from the state guess.
    bool AtParameter(int p, const Vector& guess, double lambda, Vector& u) {
        u.assign(M, 0.0);
        std::copy(guess.begin(), guess.begin() + static_cast<std::ptrdiff_t>(N), u.begin());
        u[N] = lambda;
        Vector t(M, 0.0);
        t[N] = 1.0;
        const Vector anchor = u;
        return Correct(p, u, t, anchor);
    }

    // Whether the cycle point x at lambda lies on the branch already followed.
    bool OnBranch(int p, const Branch& branch, const Vector& x, double lambda) {
        if (branch.Period != p)
            return false;
        for (std::size_t k = 0; k + 1 < branch.Points.size(); ++k) {
            const BranchPoint& a = branch.Points[k];
            const BranchPoint& b = branch.Points[k + 1];
            if (!(std::min(a.Parameter, b.Parameter) <= lambda &&
                  lambda <= std::max(a.Parameter, b.Parameter)))
                continue;
            const double share = b.Parameter != a.Parameter
                                     ? (lambda - a.Parameter) / (b.Parameter - a.Parameter)
                                     : 0.0;
            Vector guess(N);
            for (std::size_t i = 0; i < N; ++i)
                guess[i] = a.State[i] + share * (b.State[i] - a.State[i]);
            Vector u;
            if (AtParameter(p, guess, lambda, u)) {
                u.pop_back();
                if (SamePoint(u, x, 1e-9))
                    return true;
            }
        }
        return !branch.Points.empty() && branch.Points.front().Parameter == lambda &&
               SamePoint(branch.Points.front().State, x, 1e-9);
    }

    bool Stopped = false;

private:
    // f^p(x) - x into Image and its n x (n + 1) Jacobian into Jacobian.
    bool Residual(int p, const Vector& u) {
        if (!Map.Iterate(p, u.data(), u[N], Image.data(), Jacobian.data()))
            return false;
        for (std::size_t i = 0; i < N; ++i) {
            Image[i] -= u[i];
            Jacobian[i * M + i] -= 1.0;
        }
        return std::all_of(Jacobian.begin(), Jacobian.end(),
                           [](double v) { return std::isfinite(v); });
    }

    bool InBox(const Vector& u) const {
        for (std::size_t i = 0; i < N && i < S.Low.size(); ++i) {
            if (!(S.Low[i] <= u[i] && u[i] <= S.High[i]))
                return false;
        }
        return true;
    }

    bool InRange(const Vector& u) const { return S.From <= u[N] && u[N] <= S.To && InBox(u); }

    // Steps from a along its tangent until the branch ends or count points are made.
    BranchEnd Walk(int p, Node a, double h, std::size_t count, std::vector<Node>& nodes) {
        bool undefined = false;
        while (nodes.size() < count) {
            if (S.KeepGoing && !S.KeepGoing()) {
                Stopped = true;
                return BranchEnd::MaxPoints;
            }
            if ((a.Parameter() <= S.From && a.T[N] < 0.0) ||
                (a.Parameter() >= S.To && a.T[N] > 0.0))
                return BranchEnd::Edge;
            if (h < LeastStep)
                return undefined ? BranchEnd::Undefined : BranchEnd::NoConvergence;
            const Vector predicted = Along(a.U, h, a.T);
            Vector u = predicted;
            int rounds = 0;
            Node b;
            Vector moved(M);
            bool accepted = Correct(p, u, a.T, predicted, &rounds);
            undefined = !accepted && Undefined;
            if (accepted) {
                for (std::size_t i = 0; i < M; ++i)
                    moved[i] = u[i] - predicted[i];
                accepted = Norm(moved) <= MostCorrection * h && MakeNode(p, u, a.T, b) &&
                           Dot(a.T, b.T) >= LeastTurnCosine;
            }
            if (!accepted) {
                h /= 2.0;
                continue;
            }
            bool last = false;
            if (b.Parameter() < S.From || b.Parameter() > S.To) {
                // The branch ends exactly at the range's edge.
                const double edge = b.Parameter() < S.From ? S.From : S.To;
                const double share = (edge - a.Parameter()) / (b.Parameter() - a.Parameter());
                Vector guess(N);
                for (std::size_t i = 0; i < N; ++i)
                    guess[i] = a.U[i] + share * (b.U[i] - a.U[i]);
                Vector at;
                if (!AtParameter(p, guess, edge, at) || !MakeNode(p, at, a.T, b))
                    return BranchEnd::Edge;
                last = true;
            }
            if (!InBox(b.U))
                return BranchEnd::Box;
            Locate(p, a, b, nodes);
            nodes.push_back(b);
            if (last)
                return BranchEnd::Edge;
            if (rounds <= QuickRounds)
                h = std::min(h * StepGrowth, MostStep);
            a = std::move(b);
        }
        return BranchEnd::MaxPoints;
    }

    // The special points between a and b, in the order of the arclength, into nodes.
    void Locate(int p, const Node& a, const Node& b, std::vector<Node>& nodes) {
        std::vector<std::pair<double, Node>> found;
        for (std::size_t k = 0; k < TestedKinds.size(); ++k) {
            const double ga = a.Tests[k];
            const double gb = b.Tests[k];
            if (!((ga < 0.0 && gb > 0.0) || (ga > 0.0 && gb < 0.0)))
                continue;
            double s = 0.0;
            Node point;
            if (!FindZero(p, a, b, k, s, point))
                continue;
            point.Point.Kind = TestedKinds[k];
            if (point.Point.Kind == SpecialKind::NeimarkSacker) {
                point.Point.Angle = NeimarkSackerAngle(point.Point.Multipliers);
                if (point.Point.Angle < 0.0)
                    continue;
            }
            found.emplace_back(s, std::move(point));
        }
        std::sort(found.begin(), found.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        for (auto& entry : found)
            nodes.push_back(std::move(entry.second));
    }

    static Vector Difference(const Vector& a, const Vector& b) {
        Vector d(a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            d[i] = a[i] - b[i];
        return d;
    }

    // The zero of test function k between a and b: the Illinois variant of false position
    // on a bracket of branch points, each trial predicted by the cubic through the bracket's
    // ends and their tangents and corrected across the chord. Predicted from the bracket and
    // not from a, a trial stays on this branch even close to a branch point, where another
    // branch passes near. s is the distance of the point from a.
    bool FindZero(int p, const Node& a, const Node& b, std::size_t k, double& s, Node& point) {
        Node lo = a;
        Node hi = b;
        double glo = lo.Tests[k];
        double ghi = hi.Tests[k];
        int side = 0;
        const double tolerance = 1e-14 * std::max(1.0, Largest(a.U));
        for (int round = 0; round < LocatorRounds; ++round) {
            const Vector chord = Difference(hi.U, lo.U);
            const double length = Norm(chord);
            if (length <= tolerance)
                break;
            double share = glo / (glo - ghi);
            if (!(share > 0.0 && share < 1.0))
                share = 0.5;
            Vector normal = chord;
            for (double& x : normal)
                x /= length;
            // A trial exactly at a branch point has no tangent: one a little aside is taken.
            Node trial;
            bool made = false;
            for (int aside = 0; aside < 4 && !made; ++aside) {
                const Vector predicted = Cubic(lo, hi, length, share);
                Vector u = predicted;
                made = Correct(p, u, normal, predicted) && MakeNode(p, u, lo.T, trial);
                share = 0.5 * (share + 0.5);
            }
            if (!made)
                return false;
            const double g = trial.Tests[k];
            if (g == 0.0) {
                lo = std::move(trial);
                glo = 0.0;
                break;
            }
            if ((g < 0.0) == (glo < 0.0)) {
                lo = std::move(trial);
                glo = g;
                if (side == -1)
                    ghi /= 2.0;
                side = -1;
            } else {
                hi = std::move(trial);
                ghi = g;
                if (side == 1)
                    glo /= 2.0;
                side = 1;
            }
        }
        point = std::fabs(glo) <= std::fabs(ghi) ? std::move(lo) : std::move(hi);
        s = Norm(Difference(point.U, a.U));
        return true;
    }

    // The cubic Hermite point at share of the way from lo to hi, the tangents scaled to the
    // chord's length.
    static Vector Cubic(const Node& lo, const Node& hi, double length, double share) {
        const double t = share;
        const double h00 = (1.0 + 2.0 * t) * (1.0 - t) * (1.0 - t);
        const double h10 = t * (1.0 - t) * (1.0 - t);
        const double h01 = t * t * (3.0 - 2.0 * t);
        const double h11 = t * t * (t - 1.0);
        Vector u(lo.U.size());
        for (std::size_t i = 0; i < u.size(); ++i)
            u[i] = h00 * lo.U[i] + h10 * length * lo.T[i] + h01 * hi.U[i] + h11 * length * hi.T[i];
        return u;
    }

    // The unit eigenvector of the multiplier -1 at a flip point, by inverse iteration.
    Vector FlipVector(int p, const BranchPoint& flip) {
        Vector u = flip.State;
        u.push_back(flip.Parameter);
        if (!Residual(p, u))
            return {};
        Vector v(N, 1.0);
        for (int round = 0; round < 4; ++round) {
            Vector shifted(N * N);
            for (std::size_t r = 0; r < N; ++r)
                for (std::size_t c = 0; c < N; ++c)
                    shifted[r * N + c] =
                        Jacobian[r * M + c] + (r == c ? 2.0 + 1e-9 : 0.0); // J + (1 + 1e-9) I
            if (!SolveLinear(shifted, v, N))
                return {};
            const double length = Norm(v);
            for (double& x : v)
                x /= length;
        }
        return v;
    }

    ParameterMap Map;
    const ContinuationSettings& S;
    std::size_t N, M;
    Vector Image, Jacobian;
    double FirstStep = 0.0, MostStep = 0.0, LeastStep = 0.0;
    bool Undefined = false;

public:
    double StartStep() const { return FirstStep; }
};

// The cycles of least period p found by the fixed point search at lambda, one point each,
// refined in double at lambda and inside the box.
std::vector<Vector> FindStarts(FormulaSystem& model, const ContinuationSettings& settings,
                               Continuer& continuer, double lambda) {
    FixedPointSettings search;
    search.MaxPeriod = settings.Period;
    search.Low = settings.Low;
    search.High = settings.High;
    search.Starts = settings.Starts;
    float& value = model.ConstValues[static_cast<std::size_t>(settings.Constant)];
    const float kept = value;
    value = static_cast<float>(lambda);
    bool stopped = false;
    std::vector<PeriodicPoint> points = FindPeriodicPoints(
        model, search, std::max(settings.Threads, 1u),
        [&](std::size_t) { return !settings.KeepGoing || settings.KeepGoing(); }, &stopped);
    value = kept;
    std::vector<Vector> starts;
    if (stopped)
        return starts;
    ParameterMap map(model, settings.Constant);
    for (const PeriodicPoint& point : points) {
        if (point.Period != settings.Period)
            continue;
        Vector u;
        if (!continuer.AtParameter(settings.Period, point.State, lambda, u))
            continue;
        u.pop_back();
        bool inside = true;
        for (std::size_t i = 0; i < u.size() && i < settings.Low.size(); ++i)
            inside = inside && settings.Low[i] <= u[i] && u[i] <= settings.High[i];
        if (!inside)
            continue;
        // One point of each cycle: the others are images of one already kept.
        bool known = false;
        for (const Vector& start : starts) {
            Vector image = start;
            for (int k = 1; k < settings.Period && !known; ++k) {
                Vector next(image.size());
                if (!map.Iterate(1, image.data(), lambda, next.data(), nullptr))
                    break;
                image = next;
                known = SamePoint(image, u, 1e-9);
            }
            known = known || SamePoint(start, u, 1e-9);
        }
        if (!known)
            starts.push_back(u);
    }
    return starts;
}

} // namespace

bool RefineStart(const FormulaSystem& model, const ContinuationSettings& settings,
                 std::vector<double>& start) {
    ParameterMap map(model, settings.Constant);
    if (start.size() != map.VarCount())
        return false;
    Vector image(start.size());
    if (!map.Iterate(settings.Period, start.data(), settings.From, image.data(), nullptr))
        return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        image[i] -= start[i];
    if (!(Largest(image) <= 1e-6 * std::max(1.0, Largest(start))))
        return false;
    Continuer continuer(model, settings);
    Vector u;
    if (!continuer.AtParameter(settings.Period, start, settings.From, u))
        return false;
    u.pop_back();
    start = u;
    return true;
}

ContinuationResult ContinueFixedPoints(FormulaSystem& model, const ContinuationSettings& settings) {
    ContinuationResult result;
    Continuer continuer(model, settings);
    const std::size_t n = static_cast<std::size_t>(std::max<int>(model.VarCount, 0));
    std::vector<Vector> starts;
    double lambda = settings.From;
    if (settings.Start) {
        starts.push_back(*settings.Start);
    } else {
        for (int k = 0; k <= SearchPlaces && starts.empty(); ++k) {
            lambda = settings.From + k * (settings.To - settings.From) / SearchPlaces;
            starts = FindStarts(model, settings, continuer, lambda);
            if (settings.KeepGoing && !settings.KeepGoing()) {
                result.Stopped = true;
                return result;
            }
        }
    }

    // A branch, then the doubled branches of its flips, each in turn, depth first: a cascade
    // is listed in order.
    const std::function<void(Branch, int)> add = [&](Branch branch, int flipOf) {
        branch.FromFlip = flipOf;
        const std::size_t index = result.Branches.size();
        std::vector<std::size_t> flips;
        for (const BranchPoint& point : branch.Points) {
            if (point.Kind == SpecialKind::None)
                continue;
            if (point.Kind == SpecialKind::Flip)
                flips.push_back(result.Special.size());
            result.Special.push_back({index, point});
        }
        const int period = branch.Period;
        result.Branches.push_back(std::move(branch));
        if (!settings.SwitchAtFlip || 2 * period > settings.MostCascadePeriod)
            return;
        for (const std::size_t flip : flips) {
            if (continuer.Stopped)
                return;
            const BranchPoint point = result.Special[flip].Point;
            std::optional<Branch> doubled = continuer.Doubled(period, point);
            if (doubled && doubled->Points.size() > 1)
                add(std::move(*doubled), static_cast<int>(flip));
        }
    };

    for (const Vector& start : starts) {
        bool known = false;
        for (const Branch& branch : result.Branches)
            known = known || continuer.OnBranch(settings.Period, branch, start, lambda);
        if (known)
            continue;
        Vector u = start;
        u.push_back(lambda);
        Vector guess(n + 1, 0.0);
        guess[n] = 1.0;
        add(continuer.Follow(settings.Period, u, guess, true, continuer.StartStep()), -1);
        if (continuer.Stopped)
            break;
    }
    if (continuer.Stopped) {
        result = ContinuationResult{};
        result.Stopped = true;
        return result;
    }

    // The cascades: from each flip on a branch from a start, the first flip of each branch
    // doubled from the one before.
    for (std::size_t k = 0; k < result.Special.size(); ++k) {
        const SpecialPoint& root = result.Special[k];
        if (root.Point.Kind != SpecialKind::Flip || result.Branches[root.Branch].FromFlip >= 0)
            continue;
        std::vector<double> flips{root.Point.Parameter};
        std::size_t flip = k;
        for (bool more = true; more;) {
            more = false;
            for (std::size_t b = 0; b < result.Branches.size() && !more; ++b) {
                if (result.Branches[b].FromFlip != static_cast<int>(flip))
                    continue;
                for (std::size_t j = 0; j < result.Special.size() && !more; ++j) {
                    if (result.Special[j].Branch == b &&
                        result.Special[j].Point.Kind == SpecialKind::Flip) {
                        flips.push_back(result.Special[j].Point.Parameter);
                        flip = j;
                        more = true;
                    }
                }
            }
        }
        result.Cascades.push_back(std::move(flips));
    }
    return result;
}

std::string_view BranchEndName(BranchEnd end) {
    switch (end) {
    case BranchEnd::Edge:
        return "edge";
    case BranchEnd::Box:
        return "box";
    case BranchEnd::Undefined:
        return "undefined";
    case BranchEnd::NoConvergence:
        return "no-convergence";
    case BranchEnd::MaxPoints:
        return "max-points";
    }
    return "";
}

std::vector<double> FeigenbaumRatios(const std::vector<double>& flips) {
    std::vector<double> ratios;
    for (std::size_t k = 0; k + 2 < flips.size(); ++k)
        ratios.push_back((flips[k + 1] - flips[k]) / (flips[k + 2] - flips[k + 1]));
    return ratios;
}

} // namespace zorv
