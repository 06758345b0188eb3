#pragma once
// Moves its object out of its parent to the scene root at its first run, keeping its place in
// the world: things built inside a rig that must not move with it afterwards.
#include "platform/behaviour.h"

namespace hunter {

class REMOVErOOT : public BehaviourOf<REMOVErOOT> {
 public:
  void onFirstRun() override;
};

}  // namespace hunter
