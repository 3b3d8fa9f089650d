#pragma once
// Independent runs of one model side by side: up to Width() points (the runs of a sweep, each
// with its own start values and constants) go through the same native code together, lane l
// of every vector being point l. A lane computes exactly what the point's own run computes in
// every iteration: the same operations in the same order and precision, and the same step
// numbers; a formula that fails marks its lane, and the runs of the group stop after that
// iteration, so that the caller can take the lane on alone from the state before it.
//
// The state is laid out variable by variable: entry var * Width() + lane (var 1..VarCount,
// lane 0..Width() - 1) holds variable var of point lane, so that one vector load reads a
// variable of every point. The constants likewise.

#include "model/FormulaSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zorv {

// The state of one group of runs, made once per worker (a run allocates nothing).
struct PointLaneGroup {
    // Two states, the newest in State[Newest]; in double precision the Wide arrays instead.
    std::vector<float> State[2];
    std::vector<float> Consts;
    std::vector<double> WideState[2];
    std::vector<double> WideConsts;
    int Newest = 0;
    int32_t Counter = 0; // the step number of the newest state
    uint32_t Active = 0; // the lanes that run
    // After Advance: the active lanes in which a formula failed at the last iteration made
    // (their newest state is of no use then; State[1 - Newest] is the one before).
    uint32_t Failed = 0;
};

class PointLaneCode {
public:
    virtual ~PointLaneCode() = default;
    int Width() const { return Lanes; }
    int VarCount() const { return Vars; }
    int ConstCount() const { return Consts; }
    bool IsDouble() const { return Wide; }
    // Iterations an Advance may be given so that it takes about a millisecond at most: a run
    // looks at its stop between them.
    uint32_t IterationsPerPiece() const { return Piece; }

    // A group sized for this code, no lane active.
    PointLaneGroup MakeGroup() const;
    // Lane lane starts from the model's current values, constants and step counter (the model
    // the code was made for, reset to its initial state; every lane of a group at the same
    // step) and becomes active.
    void Load(PointLaneGroup& group, int lane, const FormulaSystem& model) const;
    // Up to `iterations` iterations of the active lanes: fewer where a formula failed in one
    // of them (group.Failed). Gives the number made.
    virtual uint32_t Advance(PointLaneGroup& group, uint32_t iterations) const = 0;

    // Variable var of the lane in the newest state (before: in the one before it), in the
    // model's precision.
    double Value(const PointLaneGroup& group, int lane, int var, bool before = false) const;
    // Puts the lane's newest state (before: the one before it) into the model (reset to the
    // lane's point's initial state): its values and step number, so that the model's own run
    // goes on from there exactly as the lane's point would have.
    void Resume(const PointLaneGroup& group, int lane, FormulaSystem& model, bool before) const;

protected:
    int Lanes = 1;
    int Vars = 0;
    int Consts = 0;
    bool Wide = false;
    uint32_t Piece = 1;
};

// The code for the points of a model whose engine is native code over lanes (its lane width
// not 1), none where it cannot be made or the model has what lanes do not take: a formula
// that always fails (or a variable without one), a constant the model lacks, or an iteration
// of the group that may take longer than a moment (powers of many products), within which a
// stop could not be seen.
std::unique_ptr<PointLaneCode> MakePointLaneCode(const FormulaSystem& model);

} // namespace zorv
