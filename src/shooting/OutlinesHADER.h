#pragma once
// The outline the rifle's aim switches on around an animal it rests on. It is the platform's
// outline effect (drawn around every renderer of the animal while enabled) and starts switched
// off, so an animal shows no outline until the crosshair first lands on one of its zones. With the
// player's colour-blind-safe option the line is drawn thicker.
#include "platform/render_data.h"

namespace hunter {

class OutlinesHADER : public Clonable<OutlinesHADER, Outline> {
 public:
  static constexpr float kColourBlindWidth = 5;  // pixels, with the colour-blind-safe option
  OutlinesHADER();
};

}  // namespace hunter
