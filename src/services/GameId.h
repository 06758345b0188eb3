#pragma once
// The start-up behaviour that stores the application's identifier under "GameId" when it is
// created. The consent and splash screen find their pictures in the packaged folder it names
// (a value naming a sub-folder ends in "/").
#include <string>

#include "platform/behaviour.h"

namespace hunter {

class GameId : public BehaviourOf<GameId> {
 public:
  std::string gameid;
  void onCreate() override;
};

}  // namespace hunter
