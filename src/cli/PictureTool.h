#pragma once
// Where the build draws pictures, each tool is made twice: the one the user runs, linked
// without Qt, so that it starts in a moment and its signals are caught from its first
// milliseconds, and the picture tool (libexec/zorv/NAME where installed, libexec/NAME beside
// it in a build), the same tool with the drawing. The first hands a command that asks for a
// picture to the second, which starts again from the command line; the stop signals stay
// blocked from the hand-over until the picture tool catches them, and one that came before is
// kept for it.

#include <optional>
#include <string_view>
#include <vector>

namespace zorv {

// True in the tool that hands pictures over (built without the drawing).
bool HandsPicturesOver();

// For a command that asks for a picture: the picture tool of this name in this process, with
// words after its name. Returns only when it cannot be started (or when this tool draws
// itself: nothing then), with the exit status after "NAME: the picture tool cannot be
// started: reason" on standard error.
std::optional<int> HandOverToPictureTool(std::string_view name,
                                         const std::vector<std::string_view>& words);

} // namespace zorv
