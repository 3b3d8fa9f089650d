#include "files/NumberReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using zorv::IsNumber;
using zorv::ReadNumber;
using zorv::ReadWholeNumber;

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();

} // namespace

TEST(NumberReader, ReadsTheOneNumeralSyntax) {
    struct Case {
        std::string Text;
        std::optional<float> Value;
    };
    const Case cases[] = {
        {"5", 5.0f},
        {"5.", 5.0f},
        {".5", 0.5f},
        {".", 0.0f},
        {"-.", -0.0f},
        {"  +2.5e-1  ", 0.25f},
        {"1.5e-3", 1.5e-3f},
        {"2E+7", 2e7f},
        {"0.1", 0.1f}, // the single nearest to one tenth
        // 1 + 2^-24 lies halfway between 1 and the next single: the tie goes to the even 1. A
        // text just above it must give the upper single, not 1 as a detour through double
        // (which rounds the text to the tie itself) would.
        {"1.000000059604644775390625", 1.0f},
        {"1.000000059604644775390626", 0x1.000002p+0f},
        {"1.000000178813934326171875", 0x1.000004p+0f}, // a tie next to an odd single
        {"1e99999", Inf},
        {"-1e99999", -Inf},
        {"1e-99999", 0.0f},
        {std::string(400, '9'), Inf},
        {"0." + std::string(400, '0') + "1", 0.0f},
        {"3.4028235e38", 3.4028235e38f},
        {"1e-45", 1e-45f}, // the smallest subnormal
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.5.2", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"2 e5", std::nullopt},
        {"5\t", std::nullopt}, // only the space is a blank
        {"\t5", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = ReadNumber(c.Text);
        ASSERT_EQ(value.has_value(), c.Value.has_value()) << c.Text;
        EXPECT_EQ(IsNumber(c.Text), c.Value.has_value()) << c.Text;
        if (value) {
            EXPECT_EQ(*value, *c.Value) << c.Text;
            EXPECT_EQ(std::signbit(*value), std::signbit(*c.Value)) << c.Text;
        }
    }
}

TEST(NumberReader, ReadsWholeNumbers) {
    struct Case {
        std::string Text;
        std::optional<int32_t> Value;
    };
    const Case cases[] = {
        {"0", 0},
        {"-12  ", -12},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.0", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadWholeNumber(c.Text), c.Value) << c.Text;
}
