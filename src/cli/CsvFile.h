#pragma once
// The CSV file of a run. It is written unbuffered, so that the writer learns from every write
// how much of its whole rows reached the file; after a failed write the file is cut back to
// its last whole row.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace zorv {

// The file created empty (an existing one is emptied), or nothing with the failure line.
std::unique_ptr<std::ostream> CreateCsvFile(const std::string& name, std::string& failure);

// Cuts a regular file to its first size bytes; anything else (a device, a pipe) is left
// alone.
void CutToWholeRows(const std::string& name, std::uintmax_t size);

} // namespace zorv
