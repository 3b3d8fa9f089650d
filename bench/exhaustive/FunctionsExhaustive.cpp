// Runs every float bit pattern through every built-in function, the fast form the engines
// call against the library form that defines it, on all cores, and reports each input whose
// bits differ. Usage: functions_exhaustive [function number...] (all eleven when none given).
// Exit status 0 when no input differs.

#include "model/Functions.h"
#include "model/LibraryFunctions.h"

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

constexpr uint64_t PatternCount = uint64_t{1} << 32;
constexpr uint64_t ChunkSize = uint64_t{1} << 20;
constexpr size_t ShownMismatches = 10;

struct Outcome {
    uint64_t Mismatches = 0;
    std::vector<uint32_t> First; // the smallest differing patterns
};

void CheckChunks(int16_t number, std::atomic<uint64_t>& nextChunk, Outcome& total,
                 std::mutex& lock) {
    const zorv::FunctionValue fast = zorv::Functions[number].Value;
    Outcome mine;
    for (;;) {
        const uint64_t begin = nextChunk.fetch_add(ChunkSize);
        if (begin >= PatternCount)
            break;
        for (uint64_t pattern = begin; pattern < begin + ChunkSize; ++pattern) {
            const float x = std::bit_cast<float>(static_cast<uint32_t>(pattern));
            const uint32_t expected =
                std::bit_cast<uint32_t>(zorv::LibraryFunctionValue(number, x));
            if (std::bit_cast<uint32_t>(fast(x)) == expected)
                continue;
            ++mine.Mismatches;
            if (mine.First.size() < ShownMismatches)
                mine.First.push_back(static_cast<uint32_t>(pattern));
        }
    }
    const std::lock_guard<std::mutex> guard(lock);
    total.Mismatches += mine.Mismatches;
    total.First.insert(total.First.end(), mine.First.begin(), mine.First.end());
}

bool CheckFunction(int16_t number, unsigned threadCount) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<uint64_t> nextChunk{0};
    Outcome total;
    std::mutex lock;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < threadCount; ++i)
        threads.emplace_back(CheckChunks, number, std::ref(nextChunk), std::ref(total),
                             std::ref(lock));
    for (std::thread& thread : threads)
        thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-7s %llu inputs, %llu mismatches, %.1f s\n",
                std::string(zorv::Functions[number].Name).c_str(),
                static_cast<unsigned long long>(PatternCount),
                static_cast<unsigned long long>(total.Mismatches), seconds);
    std::sort(total.First.begin(), total.First.end());
    for (size_t i = 0; i < std::min(total.First.size(), ShownMismatches); ++i) {
        const uint32_t pattern = total.First[i];
        const float x = std::bit_cast<float>(pattern);
        std::printf("  x = %a (0x%08x): fast 0x%08x, library 0x%08x\n", x, pattern,
                    std::bit_cast<uint32_t>(zorv::Functions[number].Value(x)),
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
    const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%u threads\n", threadCount);
    bool identical = true;
    for (const int16_t number : numbers)
        identical = CheckFunction(number, threadCount) && identical;
    std::printf(identical ? "all identical\n" : "MISMATCHES FOUND\n");
    return identical ? 0 : 1;
}
