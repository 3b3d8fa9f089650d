#include "model/NativeProgram.h"

#include "model/native/NativeOptions.h"

namespace zorv {

std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem& model) {
    return native::MakeNativeProgram(model, native::NativeOptionsFromEnvironment());
}

#if !ZORV_HAS_NATIVE
// This build has no code generator (another processor, or none found when it was configured).
namespace native {

NativeOptions NativeOptionsFromEnvironment() {
    return {};
}

std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem&, const NativeOptions&) {
    return nullptr;
}

NativeChoice ChoiceOf(const StepProgram&) {
    return {};
}

} // namespace native
#endif

} // namespace zorv
