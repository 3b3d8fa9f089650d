#pragma once
// A fold, flip or Neimark-Sacker point of fixed points of f^p continued as a curve in the
// plane of two constants A and B, in double precision: the points (x, A, B) with
// f^p(x; A, B) = x and the point's condition g(x; A, B) = 0, where g is the test function
// of its kind on the multipliers (det(J - I) for a fold, det(J + I) for a flip, the product
// of (mu_i mu_j - 1) over the pairs for a Neimark-Sacker point), followed by
// pseudo-arclength continuation as the branches of Continuation.h are.
//
// f^p and its derivatives by x, A and B are exact (one forward-mode pass seeded with each
// constant). The derivatives of g, which would need second derivatives of the map, are
// central differences: they only steer Newton's method, whose solutions satisfy the exact
// conditions to rounding, so the curve's points are as accurate as the branches' points.

#include "analysis/BifurcationPoints.h"
#include "analysis/Continuation.h"
#include "model/FormulaSystem.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zorv {

struct CurveSettings {
    int16_t First = 0;  // A, 1..ConstCount
    int16_t Second = 0; // B
    double FromA = 0.0, ToA = 1.0;
    double FromB = 0.0, ToB = 1.0;
    int Period = 1;
    SpecialKind Kind = SpecialKind::Flip; // Fold, Flip or NeimarkSacker
    double Step = 0.0;                    // the first step; 0: the narrower range / 100
    std::size_t MaxPoints = 1000;
    std::vector<double> Low, High; // the box of the state
    std::function<bool()> KeepGoing;
};

struct CurvePoint {
    double A = 0.0;
    double B = 0.0;
    std::vector<double> State;
    std::vector<std::complex<double>> Multipliers; // of f^p, by falling modulus
    double Angle = 0.0;                            // at a Neimark-Sacker curve
};

struct SpecialCurve {
    std::vector<CurvePoint> Points; // in the order of the arclength
    BranchEnd End = BranchEnd::Edge;
    bool Stopped = false;
};

// The curve through the special point at (state, a, b), followed both ways until A or B
// leaves its range (the ends exactly at its edge), the state the box, or the curve has
// MaxPoints points. No points when the start is no such point.
SpecialCurve ContinueSpecialCurve(const FormulaSystem& model, const CurveSettings& settings,
                                  const std::vector<double>& state, double a, double b);

} // namespace zorv
