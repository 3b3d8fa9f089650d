// Runs every float bit pattern through every built-in function, the fast form the engines
// call against the library form that defines it, on all cores, and reports each input whose
// bits differ; then the same for the lane forms of native code, where a function has one.
// Usage: functions_exhaustive [function number...] (all eleven when none given).
// Exit status 0 when no input differs.

#include "model/Functions.h"
#include "model/LibraryFunctions.h"
#if ZORV_HAS_NATIVE
#include "model/native/LaneFunctions.h"
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Worker threads share out the 2^32 bit patterns through one atomic counter, compute each batch
// through a function pointer, and compare the results bit for bit with the library's value. Each
// worker counts its differences privately and merges them once under a mutex, so the total is
// complete only after every thread is joined. The main function repeats this for each requested
// function and turns the combined result into the exit status.
constexpr uint64_t PatternCount = uint64_t{1} << 32;
// 2^32 / 2^20 gives 4096 chunks with no remainder, and a chunk holds 1024 whole batches. Both
// divisions must stay exact, or the loops would run past the last pattern.
constexpr uint64_t ChunkSize = uint64_t{1} << 20;
constexpr size_t ShownMismatches = 10;

struct Outcome {
    uint64_t Mismatches = 0;
    std::vector<uint32_t> First; // the smallest differing patterns
};

// The function's values at the floats of the patterns from begin, as `form` computes them.
using Form = void (*)(int16_t number, uint64_t begin, float* values);
constexpr uint64_t BatchSize = 1024;

// The buffer must hold BatchSize floats, since a form always fills a whole batch. The cast to 32
// bits wraps, so a batch that begins at 0xffffffff continues with pattern 0.
void ScalarForm(int16_t number, uint64_t begin, float* values) {
    const zorv::FunctionValue fast = zorv::Functions[number].Value;
    for (uint64_t i = 0; i < BatchSize; ++i)
        values[i] = fast(std::bit_cast<float>(static_cast<uint32_t>(begin + i)));
}

#if ZORV_HAS_NATIVE
// The address of the scalar fast function is the key of the lookup. A null result means there is
// no lane form, so LanesForm may run only for numbers that passed the null test in main.
zorv::native::LaneFunction LaneForm(int16_t number) {
    return zorv::native::LaneFormOf(reinterpret_cast<const void*>(zorv::Functions[number].Value));
}

void LanesForm(int16_t number, uint64_t begin, float* values) {
    for (uint64_t i = 0; i < BatchSize; ++i)
        values[i] = std::bit_cast<float>(static_cast<uint32_t>(begin + i));
    // The lane function works in place: the inputs written above are overwritten by their results.
    LaneForm(number)(values, static_cast<int>(BatchSize));
}
#endif

void CheckChunks(int16_t number, Form form, std::atomic<uint64_t>& nextChunk, Outcome& total,
                 std::mutex& lock) {
    Outcome mine;
    float values[BatchSize];
    for (;;) {
        // The 64-bit counter can pass 2^32 without wrapping to 0, so each worker gets a begin past
        // the end once and stops.
        const uint64_t begin = nextChunk.fetch_add(ChunkSize);
        if (begin >= PatternCount)
            break;
        for (uint64_t batch = begin; batch < begin + ChunkSize; batch += BatchSize) {
            form(number, batch, values);
            for (uint64_t i = 0; i < BatchSize; ++i) {
                const uint64_t pattern = batch + i;
                const float x = std::bit_cast<float>(static_cast<uint32_t>(pattern));
                const uint32_t expected =
                    std::bit_cast<uint32_t>(zorv::LibraryFunctionValue(number, x));
                // Bits are compared because float equality would accept -0 for +0 (0x80000000
                // against 0x00000000) and reject a NaN that equals itself bit for bit.
                if (std::bit_cast<uint32_t>(values[i]) == expected)
                    continue;
                ++mine.Mismatches;
                // A worker's chunks come in ascending order, so its first ten differences are its
                // smallest, and the ten smallest overall are among the merged lists.
                if (mine.First.size() < ShownMismatches)
                    mine.First.push_back(static_cast<uint32_t>(pattern));
            }
        }
    }
    const std::lock_guard<std::mutex> guard(lock);
    total.Mismatches += mine.Mismatches;
    total.First.insert(total.First.end(), mine.First.begin(), mine.First.end());
}

// The name of the function, with " lanes" for the lane form.
bool CheckFunction(int16_t number, Form form, const std::string& name, unsigned threadCount) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<uint64_t> nextChunk{0};
    Outcome total;
    std::mutex lock;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < threadCount; ++i)
        threads.emplace_back(CheckChunks, number, form, std::ref(nextChunk), std::ref(total),
                             std::ref(lock));
    // The threads hold references to these locals, so they must end before the total is read,
    // which then needs no lock.
    for (std::thread& thread : threads)
        thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-7s %llu inputs, %llu mismatches, %.1f s\n", name.c_str(),
                static_cast<unsigned long long>(PatternCount),
                static_cast<unsigned long long>(total.Mismatches), seconds);
    std::sort(total.First.begin(), total.First.end());
    for (size_t i = 0; i < std::min(total.First.size(), ShownMismatches); ++i) {
        const uint32_t pattern = total.First[i];
        const float x = std::bit_cast<float>(pattern);
        float values[BatchSize];
        // A form computes whole batches, so one is started at the pattern and only its first value
        // is used.
        form(number, pattern, values);
        std::printf("  x = %a (0x%08x): fast 0x%08x, library 0x%08x\n", x, pattern,
                    std::bit_cast<uint32_t>(values[0]),
                    std::bit_cast<uint32_t>(zorv::LibraryFunctionValue(number, x)));
    }
    std::fflush(stdout);
    return total.Mismatches == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int16_t> numbers;
    for (int i = 1; i < argc; ++i) {
        const int number = std::atoi(argv[i]);
        // Text that is not a number becomes 0 in atoi and is refused here too.
        if (number < 1 || number > zorv::FunctionCount) {
            std::fprintf(stderr, "no function has the number %s\n", argv[i]);
            return 2;
        }
        numbers.push_back(static_cast<int16_t>(number));
    }
    if (numbers.empty()) {
        for (int16_t number = 1; number <= zorv::FunctionCount; ++number)
            numbers.push_back(number);
    }
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%u threads\n", threadCount);
    bool identical = true;
    for (const int16_t number : numbers) {
        const std::string name(zorv::Functions[number].Name);
        // The call stands left of &&, so a function is still checked after an earlier one
        // differed.
        identical = CheckFunction(number, ScalarForm, name, threadCount) && identical;
#if ZORV_HAS_NATIVE
        if (LaneForm(number) != nullptr)
            identical = CheckFunction(number, LanesForm, name + " lanes", threadCount) && identical;
#endif
    }
    std::printf(identical ? "all identical\n" : "MISMATCHES FOUND\n");
    return identical ? 0 : 1;
}
