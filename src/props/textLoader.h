#pragma once
// Shows one of its texts, picked at random, when it first runs: the hint on a loading panel.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class textLoader : public BehaviourOf<textLoader> {
 public:
  std::vector<std::string> textLr;
  Ref<Text> LoadingText;

  void onFirstRun() override;
};

}  // namespace hunter
