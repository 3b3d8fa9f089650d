#pragma once
// The commands of zorv-explore, each given the loaded model; each gives the exit status.

#include "analysis/PlaneRows.h"
#include "explore/ExploreSession.h"

namespace zorv {

int RunOrbit(CommandContext& context);
int RunLyapunov(CommandContext& context);
int RunPlane(CommandContext& context);
int RunFixed(CommandContext& context);
int RunCobweb(CommandContext& context);
int RunContinue(CommandContext& context);
int RunContinue2(CommandContext& context);

int RunBasins(CommandContext& context);

} // namespace zorv
