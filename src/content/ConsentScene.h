#pragma once
// The consent and splash scene (build index 0): the advert-consent panels at the first start,
// then the splash picture for six seconds, then build index 1. It also starts the service layer,
// which lives on across the later scenes.
#include <string>

#include "platform/engine.h"

namespace hunter {

// The "GameId" of this game: its pictures are packaged under assets/hunter/.
inline constexpr const char* kGameIdValue = "hunter/";

// `gameId` is what the start-up behaviour stores under "GameId".
void buildConsentScene(Engine& engine, const std::string& gameId = kGameIdValue);

}  // namespace hunter
