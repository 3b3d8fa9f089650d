// The aligned block tables of lane classes: every cell of every run in a block, each block
// inside its run, the blocks ascending, aligned wherever the run allows.

#include "model/EngineSelection.h"

#if ZORV_HAS_NATIVE

#include "model/native/LaneClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zorv::native {
namespace {

LaneClass WithRuns(std::vector<std::pair<uint32_t, uint32_t>> runs) {
    LaneClass laneClass;
    laneClass.Runs = std::move(runs);
    return laneClass;
}

TEST(LaneClassesTest, AlignedBlocksOfARun) {
    // Aligned where (v + 4) is a multiple of 16: 12 and 28, of which only 12 fits.
    EXPECT_EQ(AlignedBlocks(WithRuns({{2, 37}}), 16, 4), (std::vector<uint32_t>{2, 12, 23}));
    // A run that begins aligned has no block before its aligned ones; the last block may
    // overlap two before it (31 cells: 1060, 1072, 1075).
    EXPECT_EQ(AlignedBlocks(WithRuns({{1060, 31}}), 16, 0),
              (std::vector<uint32_t>{1060, 1072, 1075}));
    EXPECT_EQ(AlignedBlocks(WithRuns({{4, 12}}), 4, 0), (std::vector<uint32_t>{4, 8, 12}));
    // A run of one width is one block, wherever it begins; one of a width and one, two.
    EXPECT_EQ(AlignedBlocks(WithRuns({{3, 8}, {20, 9}}), 8, 0), (std::vector<uint32_t>{3, 20, 21}));
}

// Blocks ascend, so each ends after the one before it: a block's lanes before that end are
// the earlier blocks' to tell.
TEST(LaneClassesTest, AlignedBlocksAscendInsideTheirRunsAndCoverThem) {
    const std::vector<std::pair<uint32_t, uint32_t>> runs = {{2, 998},   {1001, 16}, {1030, 17},
                                                             {1060, 31}, {1100, 2},  {1110, 5}};
    for (const int width : {2, 4, 8, 16}) {
        for (int offset = 0; offset < width; ++offset) {
            std::vector<std::pair<uint32_t, uint32_t>> fitting;
            for (const auto& run : runs) {
                if (run.second >= static_cast<uint32_t>(width))
                    fitting.push_back(run);
            }
            const std::vector<uint32_t> blocks = AlignedBlocks(WithRuns(fitting), width, offset);
            const std::string what =
                "width " + std::to_string(width) + ", offset " + std::to_string(offset);
            const auto w = static_cast<uint32_t>(width);
            std::size_t at = 0;
            for (const auto& [start, count] : fitting) {
                const uint32_t end = start + count;
                std::vector<bool> covered(count, false);
                uint32_t before = 0;
                for (bool first = true; at < blocks.size() && blocks[at] < end; ++at) {
                    const uint32_t block = blocks[at];
                    ASSERT_GE(block, start) << what;
                    ASSERT_LE(block + w, end) << what;
                    if (!first) {
                        EXPECT_GT(block, before) << what;
                        // Aligned, or the run's last block.
                        EXPECT_TRUE((block + static_cast<uint32_t>(offset)) % w == 0 ||
                                    block + w == end)
                            << what << ", block " << block;
                    }
                    for (uint32_t v = block; v < block + w; ++v)
                        covered[v - start] = true;
                    before = block;
                    first = false;
                }
                EXPECT_EQ(covered, std::vector<bool>(count, true)) << what << ", run " << start;
            }
            EXPECT_EQ(at, blocks.size()) << what;
        }
    }
}

} // namespace
} // namespace zorv::native

#endif
