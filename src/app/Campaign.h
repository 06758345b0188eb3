#pragma once
// The headless commands: one mission (`hunter play`) and the whole campaign (`hunter campaign`).
#include "app/options.h"

namespace hunter {
int runPlayCommand(const AppOptions& options);
int runCampaignCommand(const AppOptions& options);
}  // namespace hunter
