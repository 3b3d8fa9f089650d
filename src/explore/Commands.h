#pragma once
// The commands of zorv-explore, each given the loaded model; each gives the exit status.

#include "explore/ExploreSession.h"

namespace zorv {

int RunOrbit(CommandContext& context);
int RunLyapunov(CommandContext& context);
int RunPlane(CommandContext& context);
int RunFixed(CommandContext& context);
int RunCobweb(CommandContext& context);
int RunBasins(CommandContext& context);

} // namespace zorv
