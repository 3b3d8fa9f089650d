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

// The same for a vector: numpy keeps the moved vector alive.
template <typename T>
pybind11::array HandOver(std::vector<T>&& data, std::vector<pybind11::ssize_t> shape) {
    auto* owned = new std::vector<T>(std::move(data));
    pybind11::capsule base(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return pybind11::array(pybind11::dtype::of<T>(), std::move(shape), owned->data(), base);
}

} // namespace zorv::python
