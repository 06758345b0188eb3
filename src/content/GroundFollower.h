#pragma once
// Keeps a scripted vehicle on the valley floor: after the vehicle has rolled on for the frame, its
// height is set to the terrain's under it, so a straight run follows the hills instead of flying
// over the dips or cutting through the rises.
#include "platform/behaviour.h"

namespace hunter {

class GroundFollower : public BehaviourOf<GroundFollower> {
 public:
  void lateUpdate() override;
};

}  // namespace hunter
