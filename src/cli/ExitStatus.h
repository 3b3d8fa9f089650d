#pragma once
// The exit statuses of the command-line tools, one table for both.

namespace zorv::ExitStatus {

inline constexpr int Done = 0;
inline constexpr int FormulaErrors = 1;   // the formula file has errors: no model
inline constexpr int CannotRun = 2;       // values missing or refused: the run cannot start
inline constexpr int BadCommandLine = 64; // the command line is wrong; nothing was read
inline constexpr int SettingRefused = 65; // a setting does not fit the model
inline constexpr int CannotOpen = 66;     // a file cannot be read or written
inline constexpr int Interrupted = 130;   // stopped by a signal

} // namespace zorv::ExitStatus
