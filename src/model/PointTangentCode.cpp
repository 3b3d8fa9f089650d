/*
 * Prepares the tables that the tangent code works on for several points. MakeSpace spreads the
 * program's value table over all points once; Load then replaces one point's constants and tells
 * whether that point can be run. Load comes before Run for each point.
 */
#include "model/PointTangentCode.h"

#include <cmath>

namespace zorv {

PointTangentSpace PointTangentCode::MakeSpace() const {
    PointTangentSpace space;
    const auto points = static_cast<std::size_t>(Width);
    space.Table.assign(Program.ValueCount() * points, 0.0);
    const double* table = Program.ValueTable();
    for (std::size_t entry = 0; entry < Program.ValueCount(); ++entry) {
        // Every point starts with the same value: with 4 points, entry 5 fills slots 20 to 23.
        for (std::size_t p = 0; p < points; ++p)
            space.Table[entry * points + p] = table[entry];
    }
    // Four spare doubles leave room to move Work up to a 32-byte boundary and still have WorkSize
    // doubles behind it. Work points into this vector, so WorkStore must not be resized
    // afterwards.
    space.WorkStore.assign(WorkSize + 4, 0.0);
    space.Work = space.WorkStore.data();
    while (reinterpret_cast<uintptr_t>(space.Work) % 32 != 0)
        ++space.Work;
    return space;
}

bool PointTangentCode::Load(PointTangentSpace& space, int point, const FormulaSystem& model) const {
    const auto points = static_cast<std::size_t>(Width);
    const auto p = static_cast<std::size_t>(point);
    for (std::size_t entry = Program.FirstConstantEntry(); entry <= Program.ConstSlotCount();
         ++entry)
        space.Table[entry * points + p] = Program.ConstantValue(model, entry, nullptr);
    // Tested after the constants are stored, since the tested entries may be among them. On false
    // the point's column has already been changed.
    for (uint32_t entry : TestedValues) {
        if (std::isnan(space.Table[entry * points + p]))
            return false;
    }
    for (int var = 1; var <= N; ++var) {
        const auto slot = static_cast<std::size_t>(var);
        // A flag in either the current or the previous state is enough to refuse the point.
        if (model.Undefined[slot] != 0 || model.PrevUndefined[slot] != 0)
            return false;
    }
    return true;
}

#if !ZORV_HAS_NATIVE
// This build has no code generator.
std::unique_ptr<PointTangentCode> MakePointTangentCode(const FormulaSystem&, int) {
    return nullptr;
}
#endif

} // namespace zorv
