/*
 * Builds the one game-state object on first use, naming the layers just before, and passes the
 * saved coins and unlock counts through to the current engine's store. Those saved values are not
 * part of the object, so resetting it leaves them alone. Despite their names, the setters add to
 * the stored value.
 */
#include "state/GameManager.h"

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "state/GameLayers.h"
#include "state/keys.h"

namespace hunter {
namespace {
SettingsStore& store() { return Engine::current().store(); }
}  // namespace

GameManager& GameManager::Instance() {
  // The game's layer names belong to its set-up, made with the game state on first use.
  static GameManager instance = [] {
    gameLayers::nameAll();
    return GameManager();
  }();
  return instance;
}

// Assigns over the existing object, so references obtained from Instance() stay valid.
void GameManager::resetForNewProcess() { Instance() = GameManager(); }

int GameManager::GetCoins() const { return store().getInt(keys::Coins); }
// With 200 stored, SetCoins(-50) writes 150.
void GameManager::SetCoins(int amount) { store().setInt(keys::Coins, saturatingAdd(GetCoins(), amount)); }
int GameManager::GetLevelUnlock() const { return store().getInt(keys::LevelUnlock); }
void GameManager::SetLevelUnlock() { store().setInt(keys::LevelUnlock, saturatingAdd(GetLevelUnlock(), 1)); }
int GameManager::GetWantedLevelUnlock() const { return store().getInt(keys::WantedLevelUnlock); }
void GameManager::SetWantedLevelUnlock() { store().setInt(keys::WantedLevelUnlock, saturatingAdd(GetWantedLevelUnlock(), 1)); }
int GameManager::GetWantedLevelCurrent() const { return store().getInt(keys::WantedLevelCurrent); }
void GameManager::SetWantedLevelCurrent() { store().setInt(keys::WantedLevelCurrent, saturatingAdd(GetWantedLevelCurrent(), 1)); }

}  // namespace hunter
