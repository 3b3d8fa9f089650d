#pragma once
// The status-line hints of the application's own commands, for the ids the frame's own table
// does not know.

#include <cstdint>
#include <string>

namespace zorv {

// The hint of the command (Windows-1251); every other id gets "New text for code = " and it.
std::string MainCommandHint(int id);

} // namespace zorv
