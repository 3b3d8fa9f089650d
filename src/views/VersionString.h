#pragma once
// The application's version text: the major version, ".", the minor version in two digits.
// Set once while the main window is made; the status line's banner and the about box read it.

#include <cstddef>
#include <string>

namespace zorv {

inline constexpr int MajorVersion = 0;
inline constexpr int MinorVersion = 1;
inline constexpr std::size_t MaxVersionLength = 20;

// "0.01" for 0 and 1, "0.12" for 0 and 12; at most 20 characters.
std::string MakeVersionString(int major, int minor);

const std::string& VersionString();
// Replaces whatever the version string held before.
void SetVersionString(std::string version);

} // namespace zorv
