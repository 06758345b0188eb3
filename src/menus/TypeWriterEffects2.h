#pragma once
// Types the description of the newest unlocked campaign level when shown; PlayDescription types
// any entry, one run at a time. A run cut short by hiding the panel leaves the typewriter idle,
// so the next showing types again.
#include "menus/TypeWriter.h"

namespace hunter {

class TypeWriterEffects2 : public Clonable<TypeWriterEffects2, TypeWriter> {
 public:
  bool Writing = true;  // no typing run is in progress

  void onEnable() override;
  void onDisable() override;
  void PlayDescription(int no);

 private:
  Sequence typeDescription(std::string message);
};

}  // namespace hunter
