#pragma once
// The files the module reads and writes are opened here, in the native part, as the tools open
// them: read through the readers' line source, written whole. A failure raises the OSError
// that Python's own open() would, with the file's name.

#include <pybind11/pybind11.h>

#include <fstream>
#include <string>

namespace zorv::python {

// The name as the system takes it (Python's file system encoding).
std::string SystemName(const pybind11::str& name);

// The file open for reading; a directory is refused, as Python's open() refuses it.
std::ifstream OpenForReading(const pybind11::str& name);

// Raises the OSError of the error number (errno when it is 0) for the file of that name.
[[noreturn]] void RaiseFileError(const pybind11::str& name, int error);

} // namespace zorv::python
