#pragma once
// Types the current level's objective when the panel first runs and, two seconds later, its
// reward line beside it; each time the panel is shown again the objective appears whole.
#include <string>
#include <vector>

#include "menus/TypeWriter.h"

namespace hunter {

class TypeWriterEffects : public Clonable<TypeWriterEffects, TypeWriter> {
 public:
  Ref<Text> LevelRewardText;
  std::vector<std::string> Levelsreward;  // by mission number

  void onEnable() override;
  void onFirstRun() override;

 private:
  Sequence typeObjectiveThenReward(int level);
};

}  // namespace hunter
