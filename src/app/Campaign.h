#pragma once
// `hunter campaign --bot`: every campaign level and wanted target, headless on a fresh store in a
// temporary folder, and a table of the outcomes.
#include "app/options.h"

namespace hunter {
int runCampaignCommand(const AppOptions& options);
}  // namespace hunter
