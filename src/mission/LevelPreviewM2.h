#pragma once
// Levels 5 to 9: a preview of the surroundings, then the level, with a countdown of its own.
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class LevelPreviewM2 : public BehaviourOf<LevelPreviewM2> {
 public:
  int32_t Minutes = 0;
  int32_t Seconds = 0;
  Ref<Text> m_text;
  Ref<Text> LevelInfoText;
  float Totalime = 0;
  std::vector<ObjectRef> LevelGame;  // index = level - 5
  int32_t levelnumber = 0;
  float time = 0.1f;
  float maxtime = 10;
  std::vector<ObjectRef> levelPreviewEnv;  // index = level - 5
  std::vector<ObjectRef> OtherObjects;
  bool isComleted = false;

  void onFirstRun() override;
  void update() override;
  int GetLeftMinutes() const;
  int GetLeftSeconds() const;

 private:
  bool ranOut_ = false;
};

}  // namespace hunter
