// The built-in functions as the engines call them (through the table of Functions) against the
// library form that defines them, over argument ranges models meet. "Throughput" calls the
// function on independent arguments; "Latency" makes every argument wait for the previous
// result, as a chain of formulas does. "Bare" is the C library call alone, without the tests
// for the domain and for a finite result; "Float" the float library's function (sinf, expf:
// other bits, a yardstick of speed only); "Lanes" the lane form of native code.

#include "model/Functions.h"
#include "model/LibraryFunctions.h"
#if ZORV_HAS_NATIVE
#include "model/native/LaneFunctions.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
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
    const char* Label = "";
};

constexpr Range Ranges[] = {
    {1, -10.0f, 10.0f},
    {2, -10.0f, 10.0f},
    {3, -10.0f, 10.0f},
    {4, -10.0f, 10.0f},
    {5, -10.0f, 10.0f},
    {6, -1.0f, 1.0f},
    {7, -1.0f, 1.0f},
    {8, -10.0f, 10.0f},
    {9, 0.001f, 100.0f},
    {10, -10.0f, 10.0f},
    {11, 0.0f, 100.0f},
    // a slowly turning phase such as Sin(0.01*t) late in a long run
    {3, 1e5f, 1e7f, "Large"},
    // the difference of two variables of order 1, as in Arctan(X - Y)
    {8, -2.0f, 2.0f, "Near"},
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
    return Functions[number].Value(x);
}

// The bare C library call with no domain test, the floor for any form that calls it.
float BareValue(int16_t number, float x) {
    const double d = x;
    switch (number) {
    case 1:
        return static_cast<float>(std::fabs(d));
    case 3:
        return static_cast<float>(std::sin(d));
    case 4:
        return static_cast<float>(std::cos(d));
    case 5:
        return static_cast<float>(std::sin(d) / std::cos(d));
    case 6:
        return static_cast<float>(std::atan(d / std::sqrt(1.0 - d * d)));
    case 7:
        return static_cast<float>(std::atan(std::sqrt(1.0 - d * d) / d));
    case 8:
        return static_cast<float>(std::atan(d));
    case 9:
        return static_cast<float>(std::log(d));
    case 10:
        return static_cast<float>(std::exp(d));
    case 11:
        return static_cast<float>(std::sqrt(d));
    default:
        return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
    }
}

// The float library's function, where the C library has one; Sign as above.
float FloatValue(int16_t number, float x) {
    switch (number) {
    case 1:
        return std::fabs(x);
    case 3:
        return std::sin(x);
    case 4:
        return std::cos(x);
    case 5:
        return std::tan(x);
    case 6:
        return std::asin(x);
    case 7:
        return std::acos(x);
    case 8:
        return std::atan(x);
    case 9:
        return std::log(x);
    case 10:
        return std::exp(x);
    case 11:
        return std::sqrt(x);
    default:
        return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
    }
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

#if ZORV_HAS_NATIVE
// The lane form of native code over all the arguments in one call, where the function has
// one: what a lattice of its cells computes.
void LaneThroughput(benchmark::State& state, const Range& range, native::LaneFunction lanes) {
    const std::vector<float> arguments = Arguments(range);
    std::vector<float> values(arguments.size());
    for (auto _ : state) {
        std::copy(arguments.begin(), arguments.end(), values.begin());
        lanes(values.data(), static_cast<int>(values.size()));
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * arguments.size()));
}
#endif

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
        const std::string name = std::string(Functions[range.Number].Name) + range.Label;
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Throughput/Library").c_str(),
                                     Throughput<LibraryValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Throughput/Fast").c_str(),
                                     Throughput<FastValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Throughput/Bare").c_str(),
                                     Throughput<BareValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Throughput/Float").c_str(),
                                     Throughput<FloatValue>, range);
#if ZORV_HAS_NATIVE
        const native::LaneFunction lanes =
            native::LaneFormOf(reinterpret_cast<const void*>(Functions[range.Number].Value));
        if (lanes != nullptr)
            benchmark::RegisterBenchmark(("BM_Function" + name + "/Throughput/Lanes").c_str(),
                                         LaneThroughput, range, lanes);
#endif
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Latency/Library").c_str(),
                                     Latency<LibraryValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Latency/Fast").c_str(),
                                     Latency<FastValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Latency/Bare").c_str(),
                                     Latency<BareValue>, range);
        benchmark::RegisterBenchmark(("BM_Function" + name + "/Latency/Float").c_str(),
                                     Latency<FloatValue>, range);
    }
    return true;
}();

} // namespace
} // namespace zorv::bench
