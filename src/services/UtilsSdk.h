#pragma once
// Small helpers of the service layer: the connectivity check and the service log.
#include <string_view>

namespace hunter {

class UtilsSdk {
 public:
  // The platform's reachability state of the current engine (never a request, never a wait);
  // false when there is no engine.
  static bool isInternetConnected();
  // One line of the service log, written as "Service: <text>".
  static void Log(std::string_view text);
};

}  // namespace hunter
