#pragma once
// What a NetworkHandler reports to: the behaviour that runs the request's timed sequence and
// hears how it ended.
#include <string_view>

#include "platform/behaviour.h"

namespace hunter {

class FabloraNetworkHandlerDelegate : public Behaviour {
 public:
  virtual void NetworkCallFailure(std::string_view text) = 0;
  virtual void NetworkCallSuccess(std::string_view text) = 0;
};

}  // namespace hunter
