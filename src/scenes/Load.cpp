/*
 * Starts the main menu load on the loading manager that registered last, or just logs a warning if
 * none has.
 */
#include "scenes/Load.h"

#include "platform/log.h"
#include "scenes/LoadingManager.h"

namespace hunter {

void Load::onFirstRun() {
  LoadingManager* m = LoadingManager::instance.get();
  if (!m) {
    logWarning("Load: no loading panel has registered; the main menu is not loaded");
    return;
  }
  m->startSequence("LoadAsynchronously", m->LoadAsynchronously("mainMenu"));
}

}  // namespace hunter
