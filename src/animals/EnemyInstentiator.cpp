/*
 * Schedules a delayed operation by name, which passes both template lists to one helper. There a
 * template and a position are paired by index, and a gap in either costs only that one entry.
 */
#include "animals/EnemyInstentiator.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"

namespace hunter {

EnemyInstentiator::EnemyInstentiator() { HUNTER_OPERATION(EnemyInstentiator, InstantiateEnemies); }

void EnemyInstentiator::onFirstRun() { invoke("InstantiateEnemies", 1); }

void EnemyInstentiator::InstantiateEnemies() {
  make(FollowEnemy, "FollowEnemy");
  make(AttackEnemy, "AttackEnemy");
}

void EnemyInstentiator::make(const std::vector<ObjectRef>& templates, const char* listName) {
  GameObject* parent = enemyParent.get();
  for (size_t i = 0; i < templates.size(); ++i) {
    const GameObject* templ = templates[i].get();
    // A list longer than level1Pos gets null here: with 3 templates and 2 positions, index 2 is
    // logged and skipped.
    GameObject* at = i < level1Pos.size() ? level1Pos[i].get() : nullptr;
    if (!templ || !at) {
      // The scene must give a position for every template; a missing one is skipped, not guessed.
      logWarning("EnemyInstentiator on '" + name() + "': " + listName + "[" + std::to_string(i) + "] " +
                 (templ ? "has no position in level1Pos" : "is not set") + "; skipped");
      continue;
    }
    engine().instantiate(*templ, at->transform().position(), Quat(1, 0, 0, 0), parent);
  }
}

}  // namespace hunter
