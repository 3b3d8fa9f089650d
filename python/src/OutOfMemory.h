#pragma once
// Work done without the interpreter lock that runs out of memory, on the calling thread or on
// a worker thread of the core (whose failure the work queue hands back to the caller), raises a
// MemoryError that says what was being made, instead of the bare std::bad_alloc.

#include <pybind11/pybind11.h>

#include <new>
#include <string>

namespace zorv::python {

// Runs work without the interpreter lock; where it runs out of memory, raises
// MemoryError("not enough memory for WHAT") once the lock is held again.
template <typename Work> void WithoutLock(const std::string& what, Work&& work) {
    {
        pybind11::gil_scoped_release unlocked;
        try {
            work();
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    PyErr_SetString(PyExc_MemoryError, ("not enough memory for " + what).c_str());
    throw pybind11::error_already_set();
}

} // namespace zorv::python
