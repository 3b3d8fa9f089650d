#pragma once
// Arrays handed to Python without copying: numpy gets the vector's own storage and keeps the
// vector alive as the array's base.

#include "GrowingArray.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vector>

namespace zorv::python {

template <typename T>
pybind11::array HandOver(GrowingArray<T>& data, std::vector<pybind11::ssize_t> shape,
                         pybind11::dtype type = pybind11::dtype::of<T>()) {
    T* owned = data.Release().release();
    pybind11::capsule base(owned, [](void* p) { std::free(p); });
    return pybind11::array(type, std::move(shape), owned, base);
}

} // namespace zorv::python
