/*
 * Opens files for reading under Python's file system encoding and turns failures into Python
 * exceptions, so every function here needs the interpreter lock.
 */
#include "FileAccess.h"

#include <cerrno>
#include <filesystem>

namespace py = pybind11;

namespace zorv::python {

std::string SystemName(const py::str& name) {
    const auto encoded = py::reinterpret_steal<py::bytes>(PyUnicode_EncodeFSDefault(name.ptr()));
    if (!encoded)
        throw py::error_already_set();
    return encoded;
}

std::ifstream OpenForReading(const py::str& name) {
    const std::string path = SystemName(name);
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        RaiseFileError(name, EISDIR);
    // Cleared so that a failed open reports its own errno, or EIO when it sets none, and not a
    // leftover one.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        RaiseFileError(name, 0);
    return file;
}

void RaiseFileError(const py::str& name, int error) {
    errno = error != 0 ? error : (errno != 0 ? errno : EIO);
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
    throw py::error_already_set();
}

} // namespace zorv::python
