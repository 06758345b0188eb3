#pragma once
// The loader scene's behaviour: when it first runs it loads the main menu "mainMenu" through the
// loading panel's manager (the load runs on the manager, which shows its progress).
#include "platform/behaviour.h"

namespace hunter {

class Load : public BehaviourOf<Load> {
 public:
  void onFirstRun() override;
};

}  // namespace hunter
