#pragma once
// Marks an animal's close view (the view its kill, escape or placed corpse shows, switched on by
// the animal's Cameraa). While any such view shows, it fills the screen over the hunter's own
// cameras, and the play screen keeps the running hunt's display hidden: a crosshair, labels or an
// alert over the fallen animal would belong to a view that is not on screen.
#include "platform/behaviour.h"

namespace hunter {

class KillView : public BehaviourOf<KillView> {
 public:
  // How many close views are showing now (their objects active), over every scene of the process.
  static int showing() { return showing_; }

  void onEnable() override;
  void onDisable() override;

 private:
  static inline int showing_ = 0;
};

}  // namespace hunter
