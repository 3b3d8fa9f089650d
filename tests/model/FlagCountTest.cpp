#include "model/FlagCount.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorv {
namespace {

// Every length about the eight-at-a-time words, a flag set at every place and at several.
TEST(FlagCount, CountsTheFlagsSetWhereverTheyAre) {
    for (std::size_t n = 0; n <= 27; ++n) {
        std::vector<uint8_t> flags(n + 2, 0);
        flags[0] = 1; // entries outside the range counted stay out of the count
        flags[n + 1] = 1;
        EXPECT_FALSE(AnyFlagSet(flags.data() + 1, n)) << n;
        EXPECT_EQ(FlagsSet(flags.data() + 1, n), 0) << n;
        for (std::size_t at = 1; at <= n; ++at) {
            flags[at] = 1;
            EXPECT_TRUE(AnyFlagSet(flags.data() + 1, n)) << n << " " << at;
            EXPECT_EQ(FlagsSet(flags.data() + 1, n), static_cast<int32_t>(at)) << n << " " << at;
        }
    }
}

} // namespace
} // namespace zorv
