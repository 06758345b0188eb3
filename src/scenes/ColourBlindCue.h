#pragma once
// A second cue, by shape, for something the game tells by colour (the crosshair turning red over
// a zone): `cue` is shown beside the coloured sign while the player's colour-blind-safe option is
// on. Sits on the coloured sign's object, so the cue comes and goes with it. A cue that another
// shown cue contradicts (ON TARGET over a protected animal) names that one in `hiddenWhile`
// (read as switched on by itself, so the order within a frame does not matter).
#include "platform/behaviour.h"

namespace hunter {

class ColourBlindCue : public BehaviourOf<ColourBlindCue> {
 public:
  ObjectRef cue;
  ObjectRef hiddenWhile;

  void onEnable() override { update(); }
  void update() override;
};

}  // namespace hunter
