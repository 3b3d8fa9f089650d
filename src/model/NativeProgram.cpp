#include "model/NativeProgram.h"

namespace zorv {

// This build has no code generator yet.
std::unique_ptr<StepProgram> MakeNativeProgram(const FormulaSystem&) {
    return nullptr;
}

} // namespace zorv
