#pragma once
// What a tool asks of the engines for the models it reads: which engine, and how native code
// is made. A tool's main reads them (the command line, the environment) and hands them down;
// nothing below reads a setting of its own.

#include "model/EngineKind.h"
#include "model/Precision.h"

#include <optional>

namespace zorv {

// How native code is made: the lane width and the number of threads, chosen for this machine
// unless set. Every choice gives the same results; the choice exists for tests and
// measurements (environment variables ZORV_JIT_LANES and ZORV_JIT_THREADS).
struct NativeOptions {
    // 0: the widest this processor has (16 with AVX-512, 8 with AVX2, otherwise 4); 1: no
    // lanes, every formula on its own; 4, 8 or 16: that many lanes (8 only where the processor
    // has AVX2, 16 only with AVX-512). A double-precision model has half as many.
    int LaneWidth = 0;
    // 0: as many as pay for the model (up to the processor's cores); otherwise that many,
    // the calling thread included.
    int Threads = 0;
    // Smallest estimated work of an iteration that is shared out among threads; tests set 0.
    long ThreadedWorkFloor = -1;
};

// What a tool hands to the formula reader (and the loaders above it) for every model it reads.
struct EngineOptions {
    std::optional<EngineKind> Kind; // none: the fastest available
    NativeOptions Native;
    // The arithmetic of every model read; every engine runs in either.
    Precision Real = Precision::Single;
};

// The options from ZORV_JIT_LANES and ZORV_JIT_THREADS (a number each; absent or
// unreadable: chosen). A thread count given is used for every model with work to share.
NativeOptions NativeOptionsFromEnvironment();

} // namespace zorv
