#pragma once
// The graphics quality dialog: three levels (0 low, 1 medium, 2 high, saved in "Settings"), each
// the platform quality level of the same number, re-applied every frame while the dialog's object
// exists; and a volume on/off pair on the global listener volume, which is not saved.
//
// The saved level is kept from one start to the next; only a missing or unusable "Settings"
// starts at medium (a damaged one with a warning).
#include "platform/behaviour.h"

namespace hunter {

class Quality : public BehaviourOf<Quality> {
 public:
  static constexpr int kMedium = 1;

  ObjectRef qualityDlg;
  ObjectRef lowTick, mediumTick, highTick;
  ObjectRef OnBtn, OffBtn;

  Quality();
  void onCreate() override;
  void update() override;

  void qualitybtnClick();
  void crosCLK();
  void lowClick();
  void mediumClick();
  void highClick();
  void SoundOn();
  void SoundOff();

 private:
  void showLevel(int level);
  void choose(int level);
};

}  // namespace hunter
