#pragma once
// An alternative mission countdown on the mission controller's object: when it runs out, the
// failure screen is shown once.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class TimerHandling : public BehaviourOf<TimerHandling> {
 public:
  int32_t Minutes = 0;
  int32_t Seconds = 0;
  Ref<Text> m_text;
  float Totalime = 0;

  void update() override;
  int GetInitialTime() const { return Minutes * 60 + Seconds; }
  int GetLeftMinutes() const;
  int GetLeftSeconds() const;

  // One countdown step on `total`, shared with the levels 5-9 preview: returns true on the first
  // frame the time is used up.
  static bool countDown(float& total, int32_t& minutes, int32_t& seconds, const Ref<Text>& label, float dt,
                        bool& ranOut);

 private:
  bool ranOut_ = false;
};

}  // namespace hunter
