#pragma once
// The service layer's object: one per engine, kept across scene switches, carrying RewardedVideo
// (the video request and its reward) and WendamoAds (the promotion catalogue). Scenes that need
// the service layer call ensureServiceLayer.
#include "platform/engine.h"

namespace hunter {

inline constexpr const char* kServiceLayerObjectName = "ServiceLayer";

// The existing service-layer object, or a new one.
GameObject& ensureServiceLayer(Engine& engine);

}  // namespace hunter
