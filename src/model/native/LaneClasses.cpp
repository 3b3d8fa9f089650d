/*
 * Sorts formula plans into classes that vector code can compute several lanes at a time. Each plan
 * is reduced to a byte key, plans with equal keys are grouped, and runs of consecutive variables
 * in a group are cut into blocks. A first pass keys variables by distance; a second keys the plans
 * still without a lane by operations alone and stores an index per lane. The passes share inLanes,
 * so their order decides which kind of class a formula gets. Recorded runs can later be cut again
 * to suit an alignment.
 */
#include "model/native/LaneClasses.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace zorv::native {

namespace {

// The plan's operations, variables as distances (or, with var 0, without their index), as
// bytes to compare and hash.
std::string ShapeKey(const FormulaPlan& plan, int var) {
    std::string key;
    key.reserve(plan.Ops.size() * 8);
    for (const PlanOp& op : plan.Ops) {
        // Variable 7 reading 6 and variable 8 reading 7 both give -1, so their keys match.
        const int32_t arg = op.Kind != OpKind::Var ? op.Arg : var > 0 ? op.Arg - var : 0;
        const char bytes[8] = {static_cast<char>(op.Kind),
                               static_cast<char>(op.CheckLeft),
                               static_cast<char>(op.CheckRight),
                               static_cast<char>(op.ZeroCheckRight | op.NanCheckRight << 1),
                               static_cast<char>(arg & 0xff),
                               static_cast<char>((arg >> 8) & 0xff),
                               static_cast<char>((arg >> 16) & 0xff),
                               static_cast<char>((arg >> 24) & 0xff)};
        key.append(bytes, sizeof bytes);
        // A double-precision number is more than its float bits.
        if (op.Kind == OpKind::Real) {
            // The kind byte comes first in each record, so records of different length cannot be
            // confused between keys.
            char number[sizeof op.Number];
            std::memcpy(number, &op.Number, sizeof number);
            key.append(number, sizeof number);
        }
    }
    return key;
}

// The variable indices each lane of the block starting at `first` reads, item by item.
void AppendGatherRow(const std::vector<FormulaPlan>& plans, int first, int width,
                     std::vector<uint32_t>& row) {
    const FormulaPlan& shape = plans[static_cast<std::size_t>(first)];
    for (std::size_t item = 0; item < shape.Ops.size(); ++item) {
        if (shape.Ops[item].Kind != OpKind::Var)
            continue;
        // All lanes of one item lie together, the order in which the emitter steps through a row:
        // with width 4, words 1 to 4 serve the first variable item and 5 to 8 the second.
        for (int lane = 0; lane < width; ++lane)
            row.push_back(
                static_cast<uint32_t>(plans[static_cast<std::size_t>(first + lane)].Ops[item].Arg));
    }
}

// The classes of the formulas not yet in lanes, by distance (gather false) or by shape.
void AddClasses(const std::vector<FormulaPlan>& plans, int width, bool gather,
                std::vector<bool>& inLanes, std::vector<LaneClass>& classes) {
    std::unordered_map<std::string, std::vector<int>> members;
    std::vector<std::string> order; // first appearance, so that the classes come in a fixed order
    // Starting at 1 keeps 0 free as ShapeKey's mark for no distances; going upwards leaves each
    // member list ascending, which the search for runs needs.
    for (std::size_t var = 1; var < plans.size(); ++var) {
        if (plans[var].AlwaysFails || inLanes[var] ||
            (gather && plans[var].MaxDepth > GatherDepthLimit))
            continue;
        std::string key = ShapeKey(plans[var], gather ? 0 : static_cast<int>(var));
        auto [entry, added] = members.try_emplace(key);
        if (added)
            order.push_back(key);
        entry->second.push_back(static_cast<int>(var));
    }
    for (const std::string& key : order) {
        const std::vector<int>& vars = members[key];
        LaneClass laneClass;
        laneClass.Gather = gather;
        // Blocks are cut from runs of consecutive variables; a run's last block ends with the
        // run, overlapping the block before it where the run is not a multiple of the width.
        const auto addBlock = [&](int first) {
            laneClass.Blocks.push_back(static_cast<uint32_t>(first));
            if (gather)
                AppendGatherRow(plans, first, width, laneClass.Blocks);
            for (int lane = 0; lane < width; ++lane)
                inLanes[static_cast<std::size_t>(first + lane)] = true;
        };
        const auto w = static_cast<std::size_t>(width);
        std::size_t runStart = 0;
        // The extra step at i == vars.size() closes the last run.
        for (std::size_t i = 1; i <= vars.size(); ++i) {
            if (i < vars.size() && vars[i] == vars[i - 1] + 1)
                continue;
            std::size_t first = runStart;
            for (; first + w <= i; first += w)
                addBlock(vars[first]);
            // With width 4, variables 5 to 14 give blocks at 5 and 9, then one at 11. A run
            // shorter than the width gets no block, and its formulas stay out of inLanes.
            if (first < i && i - runStart >= w)
                addBlock(vars[i - w]);
            if (i - runStart >= w)
                laneClass.Runs.emplace_back(static_cast<uint32_t>(vars[runStart]),
                                            static_cast<uint32_t>(i - runStart));
            runStart = i;
        }
        if (laneClass.Blocks.empty())
            continue;
        laneClass.Shape = plans[static_cast<std::size_t>(vars.front())];
        int varItems = 0;
        for (const PlanOp& op : laneClass.Shape.Ops)
            varItems += op.Kind == OpKind::Var;
        // Two variable items at width 4 make a row of 1 + 2 * 4 = 9 words.
        laneClass.RowWords = gather ? 1 + varItems * width : 1;
        for (PlanOp& op : laneClass.Shape.Ops) {
            if (op.Kind == OpKind::Var)
                op.Arg -= vars.front();
        }
        classes.push_back(std::move(laneClass));
    }
}

} // namespace

std::vector<uint32_t> AlignedBlocks(const LaneClass& laneClass, int width, int offset) {
    std::vector<uint32_t> blocks;
    const auto w = static_cast<uint32_t>(width);
    for (const auto& [start, count] : laneClass.Runs) {
        const uint32_t end = start + count;
        blocks.push_back(start);
        const uint32_t misaligned = (start + static_cast<uint32_t>(offset)) % w;
        // With width 4 and offset 0, a run of 10 from variable 5 gives 5, then 8, and finally 11
        // to reach the end.
        uint32_t next = misaligned == 0 ? start + w : start + (w - misaligned);
        for (; next + w <= end; next += w)
            blocks.push_back(next);
        // Runs hold at least width variables, so end - w cannot fall before the start.
        if (blocks.back() + w < end)
            blocks.push_back(end - w);
    }
    return blocks;
}

std::vector<LaneClass> FindLaneClasses(const std::vector<FormulaPlan>& plans, int width,
                                       std::vector<bool>& inLanes) {
    inLanes.assign(plans.size(), false);
    std::vector<LaneClass> classes;
    // One lane gains nothing, and the cleared inLanes leaves every formula to the scalar code.
    if (width < 2)
        return classes;
    AddClasses(plans, width, false, inLanes, classes);
    AddClasses(plans, width, true, inLanes, classes);
    return classes;
}

} // namespace zorv::native
