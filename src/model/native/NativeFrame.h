#pragma once
// What generated code reads and writes in one iteration of an engine call. Each thread that
// runs code has its own frame, so Failed is written by one thread only.

#include "model/StopAsked.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zorv::native {

struct NativeFrame {
    bool Stopped() const { return StopAsked(Stop); }

    const float* Source = nullptr; // the previous iteration's values, [1..VarCount]
    float* Target = nullptr;       // this iteration's buffer
    uint8_t* Undefined = nullptr;
    const uint8_t* PrevUndefined = nullptr;
    const float* Consts = nullptr; // [1..ConstCount]; may be null when there are none
    int32_t ConstCount = 0;
    float Time = 0.0f;
    // The model's CallStop, looked at between pieces of work (never by generated code).
    const std::atomic<bool>* Stop = nullptr;
    // The same arrays and the time for code of a double-precision model, which reads these
    // instead of Source, Target, Consts, Time (and WideTargets instead of Targets).
    const double* WideSource = nullptr;
    double* WideTarget = nullptr;
    const double* WideConsts = nullptr;
    double WideTime = 0.0;
    // Set (never cleared) by generated code when a formula fails.
    uint32_t Failed = 0;
    // Failures of variables whose flag was not yet set.
    uint32_t NewlyUndefined = 0;

    // For code that makes the whole engine call: the target of each iteration (the first reads
    // Source, every later one the target before it), the step counter (advanced before each
    // iteration, modulo 2^32, its float the iteration's Time), how many iterations it may make,
    // and how many it made (a failed formula sets the limit to 0, ending the call after its
    // iteration).
    // Left unset by a plain `NativeFrame frame;` (zeroing the whole frame at every call costs
    // more than the small models' iterations): only whole-call code reads them, after the
    // caller has filled them.
    float* Targets[10];
    int32_t Counter = 0;
    uint32_t IterationLimit = 0;
    uint32_t Iterations = 0;
    // Targets for code of a double-precision model.
    double* WideTargets[10];
    // For whole-call code that makes a run of calls (ScalarEmitter's defined code of carried
    // values): the most calls, the calls it made, the run's stop flag (looked at before each
    // further call; may be null), and the step limit where StepLimited: a call after which
    // Counter >= StepLimit is the last, as is one in which a formula failed. Unset too until
    // the caller fills them.
    uint32_t CallLimit;
    uint32_t Calls;
    const std::atomic<bool>* RunStop;
    int32_t StepLimit;
    uint32_t StepLimited;
};

inline constexpr int32_t FrameSource = offsetof(NativeFrame, Source);
inline constexpr int32_t FrameTarget = offsetof(NativeFrame, Target);
inline constexpr int32_t FrameUndefined = offsetof(NativeFrame, Undefined);
inline constexpr int32_t FramePrevUndefined = offsetof(NativeFrame, PrevUndefined);
inline constexpr int32_t FrameConsts = offsetof(NativeFrame, Consts);
inline constexpr int32_t FrameConstCount = offsetof(NativeFrame, ConstCount);
inline constexpr int32_t FrameTime = offsetof(NativeFrame, Time);
inline constexpr int32_t FrameFailed = offsetof(NativeFrame, Failed);
inline constexpr int32_t FrameNewlyUndefined = offsetof(NativeFrame, NewlyUndefined);
inline constexpr int32_t FrameTargets = offsetof(NativeFrame, Targets);
inline constexpr int32_t FrameCounter = offsetof(NativeFrame, Counter);
inline constexpr int32_t FrameIterationLimit = offsetof(NativeFrame, IterationLimit);
inline constexpr int32_t FrameIterations = offsetof(NativeFrame, Iterations);
inline constexpr int32_t FrameWideSource = offsetof(NativeFrame, WideSource);
inline constexpr int32_t FrameWideTarget = offsetof(NativeFrame, WideTarget);
inline constexpr int32_t FrameWideConsts = offsetof(NativeFrame, WideConsts);
inline constexpr int32_t FrameWideTime = offsetof(NativeFrame, WideTime);
inline constexpr int32_t FrameWideTargets = offsetof(NativeFrame, WideTargets);
inline constexpr int32_t FrameCallLimit = offsetof(NativeFrame, CallLimit);
inline constexpr int32_t FrameCalls = offsetof(NativeFrame, Calls);
inline constexpr int32_t FrameRunStop = offsetof(NativeFrame, RunStop);
inline constexpr int32_t FrameStepLimit = offsetof(NativeFrame, StepLimit);
inline constexpr int32_t FrameStepLimited = offsetof(NativeFrame, StepLimited);

// A run of formulas one after another; or, made for a whole call, the iterations of an engine
// call, each over all formulas, until a formula fails or the limit is reached.
using ScalarCode = void (*)(NativeFrame* frame);
// Blocks begin..end - 1 of one class of formulas of one shape, a lane per formula.
using LaneCode = void (*)(NativeFrame* frame, uint32_t begin, uint32_t end);

} // namespace zorv::native
