#pragma once
// Walks a wanted target around its route, a loop of points.
#include <vector>

#include "platform/behaviour.h"
#include "platform/navigation.h"

namespace hunter {

class navemeshmanager : public BehaviourOf<navemeshmanager> {
 public:
  std::vector<ObjectRef> WayPonints;
  Ref<NavMeshAgent> agent;
  int32_t index = 0;

  void onFirstRun() override;
  void update() override;
};

}  // namespace hunter
