#pragma once
// A target animal. Its patrol, alarm and flight rules arrive with the animals; the mission
// controller already needs the class-wide escape flag.
#include "platform/behaviour.h"

namespace hunter {

class Patrol : public BehaviourOf<Patrol> {
 public:
  // Raised when a target enters a "GameOver" volume; cleared by the mission controller's first
  // run and by extra bullets.
  static inline bool Escape = false;
};

}  // namespace hunter
