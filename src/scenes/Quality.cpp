/*
 * Keeps the saved quality level, the ticks and the platform's quality setting in step. Creation
 * makes sure a usable level is saved, the level clicks go through choose to save a new one, and
 * update reads the store each frame and applies what it finds. The sound pair works apart from
 * this and changes only the listener volume and which of its two buttons shows.
 */
#include "scenes/Quality.h"

#include "mission/MissionTables.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render_data.h"
#include "platform/settings_store.h"
#include "scenes/SoundManager.h"
#include "state/keys.h"

namespace hunter {

Quality::Quality() {
  HUNTER_OPERATION(Quality, qualitybtnClick);
  HUNTER_OPERATION(Quality, crosCLK);
  HUNTER_OPERATION(Quality, lowClick);
  HUNTER_OPERATION(Quality, mediumClick);
  HUNTER_OPERATION(Quality, highClick);
  HUNTER_OPERATION(Quality, SoundOn);
  HUNTER_OPERATION(Quality, SoundOff);
}

void Quality::onCreate() {
  SettingsStore& store = engine().store();
  // Text is checked separately, because getInt alone would not tell a damaged entry from a number.
  const bool text = !store.getString(keys::Settings).empty();
  const int saved = store.getInt(keys::Settings);
  if (store.hasKey(keys::Settings) && !text && saved >= 0 && saved <= 2) return;
  if (store.hasKey(keys::Settings))
    logWarning("Settings: the saved graphics quality is not a level 0, 1 or 2; using medium");
  store.setInt(keys::Settings, kMedium);
}

void Quality::showLevel(int level) {
  setActive(lowTick, level == 0);
  setActive(mediumTick, level == 1);
  setActive(highTick, level == 2);
  engine().service<QualitySettings>().setQualityLevel(level);
}

void Quality::update() {
  const int level = engine().store().getInt(keys::Settings);
  // An out-of-range level is skipped, leaving the ticks and the quality as they were.
  if (level >= 0 && level <= 2) showLevel(level);
}

void Quality::choose(int level) {
  SoundManager::instance().PlayButtonSound();
  showLevel(level);
  // Without this save the next update would put the old level back.
  engine().store().setInt(keys::Settings, level);
}

void Quality::lowClick() { choose(0); }
void Quality::mediumClick() { choose(1); }
void Quality::highClick() { choose(2); }

void Quality::qualitybtnClick() { setActive(qualityDlg, true); }

void Quality::crosCLK() {
  SoundManager::instance().PlayButtonSound();
  setActive(qualityDlg, false);
}

void Quality::SoundOn() {
  SoundManager::instance().PlayButtonSound();
  AudioListener::setVolume(1);
  setActive(OnBtn, true);
  setActive(OffBtn, false);
}

void Quality::SoundOff() {
  SoundManager::instance().PlayButtonSound();
  AudioListener::setVolume(0);
  setActive(OnBtn, false);
  setActive(OffBtn, true);
}

}  // namespace hunter
