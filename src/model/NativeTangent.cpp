#include "model/NativeTangent.h"

namespace zorv {

#if !ZORV_HAS_NATIVE
// This build has no code generator: the tangent program computes every call.

std::unique_ptr<NativeTangent> MakeNativeTangent(const TangentProgram&, int, int) {
    return nullptr;
}

int WidestTangentLanes() {
    return 0;
}

#endif

} // namespace zorv
