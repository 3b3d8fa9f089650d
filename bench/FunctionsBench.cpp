// The built-in functions as the engines call them (through FunctionValues) against the
// library form that defines them, over argument ranges models meet. "Throughput" calls the
// function on independent arguments; "Latency" makes every argument wait for the previous
// result, as a chain of formulas does.

#include "model/Functions.h"
#include "model/LibraryFunctions.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zorv::bench {
namespace {

constexpr size_t ArgumentCount = 4096;

struct Range {
    int16_t Number;
    float Low;
    float High;
};

constexpr Range Ranges[] = {
    {1, -10.0f, 10.0f},  {2, -10.0f, 10.0f},  {3, -10.0f, 10.0f}, {4, -10.0f, 10.0f},
    {5, -10.0f, 10.0f},  {6, -1.0f, 1.0f},    {7, -1.0f, 1.0f},   {8, -10.0f, 10.0f},
    {9, 0.001f, 100.0f}, {10, -10.0f, 10.0f}, {11, 0.0f, 100.0f},
};

std::vector<float> Arguments(const Range& range) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> uniform(range.Low, range.High);
    std::vector<float> arguments(ArgumentCount);
    for (float& x : arguments)
        x = uniform(random);
    return arguments;
}

float LibraryValue(int16_t number, float x) {
    return LibraryFunctionValue(number, x);
}

float FastValue(int16_t number, float x) {
    return FunctionValues[number](x);
}

template <float (*Value)(int16_t, float)>
void Throughput(benchmark::State& state, const Range& range) {
    const std::vector<float> arguments = Arguments(range);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const float x : arguments)
            sum += Value(range.Number, x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * arguments.size()));
}

template <float (*Value)(int16_t, float)>
void Latency(benchmark::State& state, const Range& range) {
    const std::vector<float> arguments = Arguments(range);
    uint32_t zero = 0; // the compiler cannot see it is zero, so each index waits for a result
    benchmark::DoNotOptimize(zero);
    for (auto _ : state) {
        uint32_t carry = 0;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const float y = Value(range.Number, arguments[(i + carry) % ArgumentCount]);
            carry = std::bit_cast<uint32_t>(y) & zero;
        }
        benchmark::DoNotOptimize(carry);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * arguments.size()));
}

const bool Registered = [] {
    for (const Range& range : Ranges) {
        const std::string name(FunctionNames[range.Number]);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Throughput/Library").c_str(),
                                     Throughput<LibraryValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Throughput/Fast").c_str(),
                                     Throughput<FastValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Latency/Library").c_str(),
                                     Latency<LibraryValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Latency/Fast").c_str(),
                                     Latency<FastValue>, range);
    }
    return true;
}();

} // namespace
} // namespace zorv::bench
