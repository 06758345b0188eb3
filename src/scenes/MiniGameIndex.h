#pragma once
// Back to the first scene of the build (build index 0); a control wired in scene data calls it.
#include "platform/behaviour.h"

namespace hunter {

class MiniGameIndex : public BehaviourOf<MiniGameIndex> {
 public:
  MiniGameIndex();
  void LoadScene();
};

}  // namespace hunter
