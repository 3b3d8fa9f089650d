#pragma once
// Native code for the runs of several points at once (see model/PointLaneCode.h): every
// formula of the model over lanes, a point to a lane, in SSE2 (4 floats, 2 doubles) or AVX2
// (8 floats, 4 doubles) registers, iteration after iteration until a formula fails in an
// active lane or the limit is reached.

#include "model/native/FormulaPlan.h"

#include <asmjit/x86.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv::native {

// What the code reads and writes: the states variable by variable, the constants so too.
struct PointLaneFrame {
    const void* Source = nullptr; // the state the first iteration reads
    void* Target = nullptr;       // the other one; the code swaps them after every iteration
    const void* Consts = nullptr;
    int32_t Counter = 0; // the step number of Source; advanced once per iteration
    uint32_t IterationLimit = 0;
    uint32_t Iterations = 0; // made
    uint32_t Active = 0;     // lanes whose failures count
    uint32_t Failed = 0;     // active lanes a formula failed in, at the last iteration made
    float Time = 0.0f;
    double WideTime = 0.0;
};

using PointLaneEntry = void (*)(PointLaneFrame* frame);

inline constexpr int32_t PointFrameSource = offsetof(PointLaneFrame, Source);
inline constexpr int32_t PointFrameTarget = offsetof(PointLaneFrame, Target);
inline constexpr int32_t PointFrameConsts = offsetof(PointLaneFrame, Consts);
inline constexpr int32_t PointFrameCounter = offsetof(PointLaneFrame, Counter);
inline constexpr int32_t PointFrameLimit = offsetof(PointLaneFrame, IterationLimit);
inline constexpr int32_t PointFrameIterations = offsetof(PointLaneFrame, Iterations);
inline constexpr int32_t PointFrameActive = offsetof(PointLaneFrame, Active);
inline constexpr int32_t PointFrameFailed = offsetof(PointLaneFrame, Failed);
inline constexpr int32_t PointFrameTime = offsetof(PointLaneFrame, Time);
inline constexpr int32_t PointFrameWideTime = offsetof(PointLaneFrame, WideTime);

// Emits the code of plans[1..n] (none failing always) for `blocks` registers of `width` lanes
// each, entry var * width * blocks + lane; returns its entry.
asmjit::Label EmitPointLaneCode(asmjit::x86::Assembler& a, const std::vector<FormulaPlan>& plans,
                                int width, int blocks, bool wide);

} // namespace zorv::native
