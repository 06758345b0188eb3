#pragma once
// The outline the rifle's aim switches on around an animal it rests on. It is the platform's
// outline effect (drawn around every renderer of the animal while enabled) and starts switched
// off, so an animal shows no outline until the crosshair first lands on one of its zones.
#include "platform/render_data.h"

namespace hunter {

class OutlinesHADER : public Clonable<OutlinesHADER, Outline> {
 public:
  OutlinesHADER();
};

}  // namespace hunter
