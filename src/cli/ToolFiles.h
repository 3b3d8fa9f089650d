#pragma once
// Opening the files of a tool; a failure is told as "NAME: reason", with
// the system's reason.

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The open file, or nothing with the failure line in failure. A directory is refused here:
// it would open, and then read as an empty file.
std::optional<std::ifstream> OpenForReading(const std::string& name, std::string& failure);


// "NAME: " and the text of the error number (or of errno when it is 0 and errno is set).
std::string FileFailure(const std::string& name, int error);

// What a refused allocation tells, as a file's failure line: "not enough memory for WHAT:
// Cannot allocate memory" ("not enough memory: ..." with what empty). Its status is 66, as a
// file's.
std::string MemoryFailure(const std::string& what);

// The name standard output has in a failure line.
inline constexpr std::string_view StandardOutputName = "standard output";

} // namespace zorv
