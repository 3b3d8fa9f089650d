#pragma once
// A formula plan evaluated in C++, with every check the native code makes: the path for calls
// that native code over lanes does not take (a variable undefined at the call's start, fewer
// constants than the formulas read).

#include "model/native/FormulaPlan.h"
#include "model/native/NativeFrame.h"

namespace zorv::native {

// The formula's value from the frame's inputs; false when the formula fails.
bool EvaluatePlan(const FormulaPlan& plan, const NativeFrame& frame, float& value);
// The same in double precision, from the frame's double inputs.
bool EvaluatePlan(const FormulaPlan& plan, const NativeFrame& frame, double& value);

} // namespace zorv::native
