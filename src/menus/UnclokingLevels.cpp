/*
 * Reads a saved counter on the first run and switches each lock overlay by comparing its index
 * with that counter.
 */
#include "menus/UnclokingLevels.h"

#include "mission/MissionTables.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "state/keys.h"

namespace hunter {

UnclokingLevels::UnclokingLevels() {
  HUNTER_OPERATION(UnclokingLevels, LevelUnlocking);
  HUNTER_OPERATION(UnclokingLevels, LockedDialogueHiding);
}

void UnclokingLevels::onFirstRun() { LevelUnlocking(); }

void UnclokingLevels::LevelUnlocking() {
  SettingsStore& store = engine().store();
  // A counter of 0 is raised and saved before it is read below, so entry 0 is open from the first
  // run.
  if (store.getInt(keys::UnLockedMPlayer) == 0) store.setInt(keys::UnLockedMPlayer, 1);
  setActive(LockedDialouge, false);
  UnLockedLev = store.getInt(keys::UnLockedMPlayer);
  for (int i = 0; i < static_cast<int>(LockedObjects.size()); ++i) {
    setActive(LockedObjects[static_cast<size_t>(i)], true);
    // Indexes start at 0: a counter of 1 hides overlay 0 and leaves overlay 1 and later ones
    // showing.
    setActive(LockedObjects[static_cast<size_t>(i)], i >= UnLockedLev);
  }
}

void UnclokingLevels::LockedDialogueHiding() { setActive(LockedDialouge, false); }

}  // namespace hunter
