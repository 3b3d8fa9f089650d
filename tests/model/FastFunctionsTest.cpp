// The fast forms of the functions, and their lane forms in native code, against the library
// forms that define them, on a deterministic sample of float patterns and on the values where
// a kernel changes its path.
// (Every one of the 2^32 floats is checked by bench/exhaustive, run by hand.)

#include "model/Functions.h"
#include "model/LibraryFunctions.h"
#if ZORV_HAS_NATIVE
#include "model/native/LaneFunctions.h"
#endif

#include "ExactFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace zorv {
namespace {

using test::Bits;

// The float and its neighbours up to `reach` steps either way.
void AddAround(std::vector<float>& values, float x, int reach) {
    const uint32_t bits = Bits(x);
    for (int step = -reach; step <= reach; ++step)
        values.push_back(std::bit_cast<float>(bits + static_cast<uint32_t>(step)));
}

std::vector<float> SpecialValues() {
    const float largest = std::numeric_limits<float>::max();
    const float smallestNormal = std::numeric_limits<float>::min();
    const float smallestSubnormal = std::numeric_limits<float>::denorm_min();
    std::vector<float> values = {
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::signaling_NaN(),
        std::bit_cast<float>(0x7fc00001u),
        largest,
        -largest,
        1e10f,
        -1e10f,
        12345678.0f,
        0.5f,
        -0.5f,
    };
    for (const float x : {0.0f,           smallestSubnormal,
                          smallestNormal, 1.0f,
                          0x1p-12f,       0x1p19f,
                          0x1p30f,        0x1p-9f,
                          4.0f,           0.5f,
                          -87.0f,         88.5f,
                          88.72283f,      -103.0f,
                          -103.97208f,    std::numbers::pi_v<float> / 4,
                          0.70710678f,    0.69921875f,
                          1.3984375f,     2.0f,
                          1.0f / 64,      1.0f / 128,
                          0x1p12f,        0x1p-7f}) {
        AddAround(values, x, 3);
        AddAround(values, -x, 3);
    }
    AddAround(values, smallestNormal, 0);
    values.push_back(std::bit_cast<float>(0x007fffffu)); // the largest subnormal
    // The floats nearest the multiples of pi/2, where the reduction cancels most.
    for (int k = 1; k <= 2700; ++k)
        AddAround(values, static_cast<float>(k * std::numbers::pi / 2), 2);
    // and of pi/128, the points of the sine table
    for (int k = 1; k <= 600; ++k)
        AddAround(values, static_cast<float>(k * std::numbers::pi / 128), 1);
    for (const double k : {65535.0, 100000.0, 333333.0, 333772.0, 1e6, 1e9})
        AddAround(values, static_cast<float>(k * std::numbers::pi / 2), 2);
    return values;
}

// Patterns spread over the whole 2^32 range (the step is odd, so no pattern repeats), and
// every float in a stretch about 1, where models spend most of their time.
std::vector<float> SampleValues() {
    std::vector<float> values;
    constexpr uint32_t Count = 1u << 20;
    for (uint32_t i = 0; i < Count; ++i)
        values.push_back(std::bit_cast<float>(i * 0x9e3779b1u));
    for (uint32_t bits = Bits(0.9f); bits < Bits(1.1f); bits += 7)
        values.push_back(std::bit_cast<float>(bits));
    for (uint32_t bits = Bits(-3.2f); bits < Bits(-3.0f); bits += 5)
        values.push_back(std::bit_cast<float>(bits));
    return values;
}

// The function at every value: by its fast form, then by its lane form where native code has
// one (the values four to a call, the last call filled up with zeros).
std::vector<std::vector<float>> Forms(int16_t number, const std::vector<float>& values) {
    std::vector<std::vector<float>> forms(1);
    for (const float x : values)
        forms[0].push_back(Functions[number].Value(x));
#if ZORV_HAS_NATIVE
    const native::LaneFunction lanes =
        native::LaneFormOf(reinterpret_cast<const void*>(Functions[number].Value));
    if (lanes != nullptr) {
        std::vector<float> computed = values;
        computed.resize((values.size() + 3) / 4 * 4, 0.0f);
        lanes(computed.data(), static_cast<int>(computed.size()));
        computed.resize(values.size());
        forms.push_back(computed);
    }
#endif
    return forms;
}

void ExpectLibraryBits(const std::vector<float>& values) {
    for (int16_t number = 1; number <= FunctionCount; ++number) {
        const std::vector<std::vector<float>> forms = Forms(number, values);
        for (std::size_t form = 0; form < forms.size(); ++form) {
            int shown = 0;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const float x = values[i];
                const float expected = LibraryFunctionValue(number, x);
                const float fast = forms[form][i];
                if (Bits(fast) == Bits(expected))
                    continue;
                ADD_FAILURE() << Functions[number].Name << (form == 0 ? "" : " lanes") << "("
                              << std::hexfloat << x << " = 0x" << std::hex << Bits(x)
                              << "): fast 0x" << Bits(fast) << ", library 0x" << Bits(expected);
                if (++shown == 5)
                    break;
            }
        }
    }
}

TEST(FastFunctions, GiveTheLibraryBitsAtTheEdgesOfTheirPaths) {
    ExpectLibraryBits(SpecialValues());
}

TEST(FastFunctions, GiveTheLibraryBitsOnASpreadSample) {
    ExpectLibraryBits(SampleValues());
}

TEST(FastFunctions, ApplyFunctionGivesNoneExactlyWhereTheLibraryDoes) {
    for (const float x : SpecialValues()) {
        for (int16_t number = 1; number <= FunctionCount; ++number) {
            const float library = LibraryFunctionValue(number, x);
            const std::optional<float> expected =
                std::isfinite(library) ? std::optional<float>(library) : std::nullopt;
            EXPECT_EQ(Bits(ApplyFunction(number, x)), Bits(expected))
                << Functions[number].Name << "(" << std::hexfloat << x << ")";
        }
    }
}

// None is the one quiet NaN, whatever NaN came in.
TEST(FastFunctions, NoneIsTheQuietNaN) {
    const uint32_t quietNaN = Bits(std::numeric_limits<float>::quiet_NaN());
    for (int16_t number = 1; number <= FunctionCount; ++number) {
        EXPECT_EQ(Bits(Functions[number].Value(std::bit_cast<float>(0xffc12345u))), quietNaN)
            << Functions[number].Name;
        EXPECT_EQ(Bits(Functions[number].Value(std::bit_cast<float>(0x7f800001u))), quietNaN)
            << Functions[number].Name;
    }
    EXPECT_EQ(Bits(Functions[9].Value(-1.0f)), quietNaN);
    EXPECT_EQ(Bits(Functions[10].Value(100.0f)), quietNaN);
    EXPECT_EQ(Bits(Functions[6].Value(2.0f)), quietNaN);
}

} // namespace
} // namespace zorv
