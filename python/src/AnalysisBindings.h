#pragma once
// The analysis functions of the native part.

#include <pybind11/pybind11.h>

namespace zorv::python {

void BindAnalysis(pybind11::module_& m);

} // namespace zorv::python
