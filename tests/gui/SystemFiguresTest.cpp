/*
 * Checks the system figures in two ways: the live reading only for plausible ranges, since its
 * values differ between machines, and the parsing and percentage helpers with fixed input and
 * exact results.
 */
#include "platform/SystemFigures.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(SystemFiguresTest, TheRunningSystemGivesPlausibleFigures) {
    const SystemFigures figures = ReadSystemFigures();
    EXPECT_TRUE(figures.SystemName.startsWith(QStringLiteral("Linux ")))
        << figures.SystemName.toStdString();
    // The figures are optional; the ASSERT stops the test before an empty one is read.
    ASSERT_TRUE(figures.FreeMemoryBytes.has_value());
    EXPECT_GT(*figures.FreeMemoryBytes, 1024LL * 1024);
    ASSERT_TRUE(figures.FreeMemoryPercent.has_value());
    EXPECT_GE(*figures.FreeMemoryPercent, 0);
    EXPECT_LE(*figures.FreeMemoryPercent, 100);
    ASSERT_TRUE(figures.FreeHandlesPercent.has_value());
    EXPECT_GT(*figures.FreeHandlesPercent, 0);
    EXPECT_LE(*figures.FreeHandlesPercent, 100);
}

TEST(SystemFiguresTest, MemInfoPrefersAvailableToFree) {
    const std::string withAvailable = "MemTotal:       16000 kB\n"
                                      "MemFree:         1000 kB\n"
                                      "MemAvailable:    4002 kB\n";
    const auto memory = ParseMemInfo(withAvailable);
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->TotalBytes, 16000LL * 1024);
    EXPECT_EQ(memory->AvailableBytes, 4002LL * 1024);

    // Without a MemAvailable line the MemFree figure takes its place: 100 kB gives 102400 bytes.
    const auto old = ParseMemInfo("MemTotal: 2048 kB\nMemFree: 100 kB\n");
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->AvailableBytes, 100LL * 1024);

    // No total means no result at all, even when a free figure is there.
    EXPECT_FALSE(ParseMemInfo("MemFree: 100 kB\n").has_value());
    EXPECT_FALSE(ParseMemInfo("").has_value());
}

TEST(SystemFiguresTest, FreePercentRoundsDown) {
    EXPECT_EQ(FreePercent(43, 100), 57);
    // The arguments are used and total: 2 of 3 are free, 66.67 percent, cut to 66. Use beyond the
    // total and a total of zero both give 0.
    EXPECT_EQ(FreePercent(1, 3), 66);
    EXPECT_EQ(FreePercent(0, 1024), 100);
    EXPECT_EQ(FreePercent(2000, 1024), 0);
    EXPECT_EQ(FreePercent(5, 0), 0);
}

} // namespace
} // namespace zorv
