#pragma once
// Level events: (name, value) pairs sent to analytics. Mission event names are an action prefix,
// the mode code ("M_1_" campaign, "M_2_" wanted) and "L_".
#include <string>
#include <string_view>

namespace hunter::levelEvents {

// "S_" + "M_1_" + "L_" -> "S_M_1_L_".
std::string missionEventName(std::string_view actionPrefix, bool wantedMode);

// Sends the success, failure, pause, replay or home event: campaign mode with the current level
// number, wanted mode with the saved wanted unlock count at this moment. The mode comes from
// GameManager::Wanted.
void sendMissionEvent(std::string_view actionPrefix);

}  // namespace hunter::levelEvents
