/*
 * Answers the connectivity question from the current engine's reachability state and gives service
 * log lines their common prefix.
 */
#include "services/UtilsSdk.h"

#include <string>

#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {

bool UtilsSdk::isInternetConnected() {
  Engine* engine = Engine::currentOrNull();
  return engine && engine->app().isReachable();
}

void UtilsSdk::Log(std::string_view text) { logInfo("Service: " + std::string(text)); }

}  // namespace hunter
