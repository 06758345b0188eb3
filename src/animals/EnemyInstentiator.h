#pragma once
// One second after its first run, makes each follow template and each attack template at the
// level positions (the i-th of both share position i), under one parent.
#include <vector>

#include "platform/behaviour.h"

namespace hunter {

class EnemyInstentiator : public BehaviourOf<EnemyInstentiator> {
 public:
  std::vector<ObjectRef> FollowEnemy;
  std::vector<ObjectRef> AttackEnemy;
  std::vector<ObjectRef> level1Pos;
  ObjectRef enemyParent;

  EnemyInstentiator();
  void onFirstRun() override;
  void InstantiateEnemies();

 private:
  void make(const std::vector<ObjectRef>& templates, const char* listName);
};

}  // namespace hunter
