#include "model/NativeProgram.h"

namespace zorv {

#if !ZORV_HAS_NATIVE
// This build has no code generator (another processor, or none found when it was configured).

std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem&, const NativeOptions&) {
    return nullptr;
}

NativeChoice ChoiceOf(const StepProgram&) {
    return {};
}

#endif

} // namespace zorv
