#pragma once
// A briefcase hand-over: when the courier (a collider tagged "reciverBomb") reaches the
// briefcase's trigger volume, the case moves into the receiver's hands, the receiver's arrow and
// effect show, and the receiver (a target animal) starts its run.
#include <string_view>

#include "platform/behaviour.h"

namespace hunter {

class giveBriefcae : public BehaviourOf<giveBriefcae> {
 public:
  static constexpr std::string_view kCourierTag = "reciverBomb";

  ObjectRef Reciver;
  ObjectRef thisbriefcase;
  ObjectRef reciverBriefcase;
  ObjectRef ReciverArrow;
  ObjectRef ReciverEffect;

  void onTriggerEnter(Collider& other) override;
};

}  // namespace hunter
