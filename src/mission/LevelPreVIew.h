#pragma once
// Level 1 opens on a short preview of its surroundings before its own objects appear.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class LevelPreVIew : public BehaviourOf<LevelPreVIew> {
 public:
  float Totalime = 0;
  float CurrentTime = 0;
  std::vector<ObjectRef> levelPreviewEnv;
  std::vector<ObjectRef> OtherObjects;
  bool isComleted = false;

  void onCreate() override;
  void update() override;
};

}  // namespace hunter
