#pragma once
// The identifier rule shared by the formula, initial values and bounds files.

#include <string>
#include <string_view>

namespace zorv {

inline constexpr int MaxIdentifierLength = 11;

// Rewrites text into its normal form (capital first letter, the rest lower case, at most 11
// characters) and tells whether it is an identifier. On false the text must not be used.
bool NormalizeIdentifier(std::string& text);

// Removes the characters with codes 0 to 32 from both ends.
std::string_view TrimControls(std::string_view text);

} // namespace zorv
