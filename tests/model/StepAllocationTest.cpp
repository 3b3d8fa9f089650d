// An engine call allocates nothing: the global allocation functions of this test binary count
// the allocations made while counting is switched on.

#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include "BenchModels.h"
#include "ModelBuilder.h"
#include "analysis/FixedPoints.h"
#include "analysis/Lyapunov.h"
#include "analysis/Measures.h"
#include "analysis/WorkQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

namespace {

bool Counting = false;
long AllocationCount = 0;
// While counting, the allocation with this number (from 1) and every later one fail; 0: none.
long FailFrom = 0;

void* Allocate(std::size_t size) {
    if (Counting) {
        ++AllocationCount;
        if (FailFrom > 0 && AllocationCount >= FailFrom)
            return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

class AllocationCounter {
public:
    AllocationCounter() {
        AllocationCount = 0;
        Counting = true;
    }
    explicit AllocationCounter(long failFrom) : AllocationCounter() { FailFrom = failFrom; }
    ~AllocationCounter() {
        Counting = false;
        FailFrom = 0;
    }
    long Count() const { return AllocationCount; }
};

} // namespace

// The replacements pair malloc with free on purpose; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace zorv {
namespace {

TEST(StepAllocation, TheCounterSeesAllocations) {
    AllocationCounter counter;
    auto block = std::make_unique<int[]>(4);
    asm volatile("" : : "g"(block.get()) : "memory"); // keeps the allocation
    EXPECT_EQ(counter.Count(), 1);
}

TEST(StepAllocation, StepAllocatesNothing) {
    // Every kind of item, a failure in one call and a spread into the next; with every engine,
    // in both precisions.
    for (const Precision precision : {Precision::Single, Precision::Double}) {
        for (EngineKind engine : {EngineKind::Reference, EngineKind::Compiled, EngineKind::Jit}) {
            auto model = test::MakeRunningModel(
                {"X", "Y", "Z"}, {"1 3 t - /", "X A * Sin neg 2 ^", "Z 1 + Z pos 3 2 1"},
                {0.0f, 1.0f, 2.0f}, {"A"}, {0.5f}, precision);
            model->SelectEngine(engine);
            AllocationCounter counter;
            for (int call = 0; call < 5; ++call) {
                model->Step();
                model->VariableBecameUndefined();
                model->AllVariablesUndefined();
                model->ExitConditionIndex();
            }
            model->ResetToInitialState();
            model->Step();
            EXPECT_EQ(counter.Count(), 0) << EngineKindName(model->ActiveEngine());
            EXPECT_EQ(model->StepCounter, 3);
            EXPECT_TRUE(model->Undefined[1]);
        }
    }
}

// Native code over lanes, its iterations shared out among threads, allocates nothing either.
TEST(StepAllocation, LanesAndThreadsAllocateNothing) {
    auto lattice = bench::LogisticLattice(1000);
    // Three threads for every model with work to share, as ZORV_JIT_THREADS=3 asks.
    const NativeOptions threads{0, 3, 0};
    lattice->SelectEngine(EngineKind::Jit, threads);
    const auto program = MakeNativeProgram(*lattice, threads);
    if (lattice->ActiveEngine() != EngineKind::Jit || !program)
        GTEST_SKIP() << "no native code here";
    // What the model's engine chose from the same setting: lanes, and three threads.
    ASSERT_EQ(ChoiceOf(*program).Threads, 3);
    ASSERT_GT(ChoiceOf(*program).LaneFormulas, 0);
    const int32_t start = lattice->StepCounter;
    AllocationCounter counter;
    for (int call = 0; call < 5; ++call) {
        lattice->Step();
        lattice->VariableBecameUndefined();
        lattice->AllVariablesUndefined();
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(lattice->StepCounter, start + 50);
}

// A program that does not fit into memory leaves the next engine down to run, never a failure
// that escapes: whichever allocation fails, the model steps as the reference does.
TEST(StepAllocation, AProgramWithoutMemoryLeavesALesserEngine) {
    const std::vector<std::string> formulas = {"X A * Sin neg 2 ^", "X Y + 0.5 *"};
    auto reference = test::MakeRunningModel({"X", "Y"}, formulas, {0.25f, 1.0f}, {"A"}, {0.5f});
    reference->Step();
    for (EngineKind engine : {EngineKind::Compiled, EngineKind::Jit}) {
        for (long failFrom = 1; failFrom <= 40; ++failFrom) {
            auto model = test::MakeRunningModel({"X", "Y"}, formulas, {0.25f, 1.0f}, {"A"}, {0.5f});
            {
                AllocationCounter counter(failFrom);
                model->SelectEngine(engine);
            }
            model->Step();
            EXPECT_EQ(model->Values, reference->Values)
                << EngineKindName(engine) << " failing from allocation " << failFrom;
            EXPECT_EQ(model->Buffers, reference->Buffers);
        }
    }
}

// The same for native code over lanes whose threads are refused (a thread's start allocates):
// the model steps as the reference does, on its calling thread or with a lesser engine.
TEST(StepAllocation, RefusedThreadsOrMemoryLeaveTheSameSteps) {
    auto reference = bench::LogisticLattice(64);
    for (int call = 0; call < 3; ++call)
        reference->Step();
    const NativeOptions threads{0, 3, 0};
    long needed = 0;
    {
        auto model = bench::LogisticLattice(64);
        AllocationCounter counter;
        model->SelectEngine(EngineKind::Jit, threads);
        needed = counter.Count();
    }
    for (long failFrom = 1; failFrom <= needed; ++failFrom) {
        auto model = bench::LogisticLattice(64);
        {
            AllocationCounter counter(failFrom);
            model->SelectEngine(EngineKind::Jit, threads);
        }
        for (int call = 0; call < 3; ++call)
            model->Step();
        EXPECT_EQ(model->Values, reference->Values) << "failing from allocation " << failFrom;
        EXPECT_EQ(model->Buffers, reference->Buffers);
    }
}

// A work queue whose threads the system refuses (here: no memory for a thread's start) works
// through its jobs with the workers it has, or on the calling thread, with the same results.
TEST(StepAllocation, AWorkQueueWithRefusedThreadsDeliversEveryItemInOrder) {
    for (long failFrom = 1; failFrom <= 8; ++failFrom) {
        SCOPED_TRACE(failFrom);
        std::optional<WorkQueue> queue;
        {
            AllocationCounter counter(failFrom);
            queue.emplace(4);
        }
        EXPECT_GE(queue->ThreadCount(), 1u);
        EXPECT_LE(queue->ThreadCount(), 4u);
        if (failFrom == 1) {
            EXPECT_EQ(queue->ThreadCount(), 1u); // no worker thread: the caller works
        }
        std::vector<std::size_t> squares(1000);
        std::vector<std::size_t> order;
        WorkQueue::Job job;
        job.Count = squares.size();
        job.ChunkSize = 7;
        job.Work = [&](WorkQueue::Chunk chunk, unsigned worker) {
            EXPECT_LT(worker, queue->ThreadCount());
            for (std::size_t i = chunk.First; i < chunk.End; ++i)
                squares[i] = i * i;
        };
        job.Deliver = [&](WorkQueue::Chunk chunk) {
            for (std::size_t i = chunk.First; i < chunk.End; ++i)
                order.push_back(squares[i]);
            return true;
        };
        EXPECT_EQ(queue->Run(job), squares.size());
        ASSERT_EQ(order.size(), squares.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(order[i], i * i);
        job.Deliver = [](WorkQueue::Chunk chunk) { return chunk.End < 20; };
        EXPECT_EQ(queue->Run(job), 21u); // stopped after the chunk that ends at 21
    }
}

// The runs of a family: exponents, periods, escapes and Newton's method allocate nothing once
// their work space is made.
TEST(StepAllocation, FamilyRunsAllocateNothing) {
    auto model = test::MakeRunningModel({"X", "Y"}, {"1 A X * X * - Y +", "B X *"}, {0.0f, 0.0f},
                                        {"A", "B"}, {1.4f, 0.3f});
    LyapunovEstimator spectrum(*model, 2);
    PeriodFinder period(*model, 64);
    NewtonSolver newton(*model);
    std::vector<double> start = {0.5, 0.1};
    double exponents[2];
    AllocationCounter counter;
    spectrum.Run({100, 1000, 2}, exponents);
    model->ResetToInitialState();
    period.Run({100, 1000, 64, 1e-5});
    model->ResetToInitialState();
    EscapeIteration(*model, 1000);
    const bool solved = newton.Solve(1, start);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(exponents[0], 0.3);
    ASSERT_TRUE(solved);
    EXPECT_NEAR(start[0], 0.631354, 1e-6);
}

// The largest exponents by native Jacobian-vector products, over lanes (a lattice) and one
// formula at a time (Hénon), allocate nothing either.
TEST(StepAllocation, NativeDerivativesAllocateNothing) {
    const auto lattice = bench::LogisticLattice(64);
    auto henon = test::MakeRunningModel({"X", "Y"}, {"1 A X * X * - Y +", "B X *"}, {0.0f, 0.0f},
                                        {"A", "B"}, {1.4f, 0.3f});
    LyapunovEstimator alongLattice(*lattice, 2);
    LyapunovEstimator alongHenon(*henon, 1);
    double exponents[2];
    AllocationCounter counter;
    alongLattice.Run({10, 200, 2}, exponents);
    alongHenon.Run({10, 200, 1}, exponents);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(alongLattice.NativeDerivatives() != nullptr, WidestTangentLanes() > 0);
}

} // namespace
} // namespace zorv
