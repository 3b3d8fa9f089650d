#include "model/native/LaneClasses.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace zorv::native {

namespace {

// The plan's operations, variables as distances, as bytes to compare and hash.
std::string ShapeKey(const FormulaPlan& plan, int var) {
    std::string key;
    key.reserve(plan.Ops.size() * 8);
    for (const PlanOp& op : plan.Ops) {
        const int32_t arg = op.Kind == OpKind::Var ? op.Arg - var : op.Arg;
        const char bytes[8] = {static_cast<char>(op.Kind),
                               static_cast<char>(op.CheckLeft),
                               static_cast<char>(op.CheckRight),
                               static_cast<char>(op.ZeroCheckRight),
                               static_cast<char>(arg & 0xff),
                               static_cast<char>((arg >> 8) & 0xff),
                               static_cast<char>((arg >> 16) & 0xff),
                               static_cast<char>((arg >> 24) & 0xff)};
        key.append(bytes, sizeof bytes);
    }
    return key;
}

} // namespace

std::vector<LaneClass> FindLaneClasses(const std::vector<FormulaPlan>& plans, int width,
                                       std::vector<bool>& inLanes) {
    inLanes.assign(plans.size(), false);
    std::vector<LaneClass> classes;
    if (width < 2)
        return classes;
    std::unordered_map<std::string, std::vector<int>> members;
    std::vector<std::string> order; // first appearance, so that the classes come in a fixed order
    for (std::size_t var = 1; var < plans.size(); ++var) {
        if (plans[var].AlwaysFails)
            continue;
        std::string key = ShapeKey(plans[var], static_cast<int>(var));
        auto [entry, added] = members.try_emplace(key);
        if (added)
            order.push_back(key);
        entry->second.push_back(static_cast<int>(var));
    }
    for (const std::string& key : order) {
        const std::vector<int>& vars = members[key];
        LaneClass laneClass;
        // Blocks are cut from runs of consecutive variables.
        std::size_t runStart = 0;
        for (std::size_t i = 1; i <= vars.size(); ++i) {
            if (i < vars.size() && vars[i] == vars[i - 1] + 1)
                continue;
            for (std::size_t first = runStart; first + static_cast<std::size_t>(width) <= i;
                 first += static_cast<std::size_t>(width)) {
                laneClass.Blocks.push_back(static_cast<uint32_t>(vars[first]));
                for (int lane = 0; lane < width; ++lane)
                    inLanes[static_cast<std::size_t>(vars[first] + lane)] = true;
            }
            runStart = i;
        }
        if (laneClass.Blocks.empty())
            continue;
        laneClass.Shape = plans[static_cast<std::size_t>(vars.front())];
        for (PlanOp& op : laneClass.Shape.Ops) {
            if (op.Kind == OpKind::Var)
                op.Arg -= vars.front();
        }
        classes.push_back(std::move(laneClass));
    }
    return classes;
}

} // namespace zorv::native
