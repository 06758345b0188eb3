/*
 * Switches the scene's sound and picture quality, and for each toggle keeps a flag in memory, a
 * saved number and the button's picture in step. On first run the saved numbers choose which
 * setter is called, so start-up and a click go through the same code. Both numbers are stored the
 * opposite way round from the flags: 0 stands for on or high, 1 for off or low.
 */
#include "scenes/SoundSetting.h"

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "state/keys.h"

namespace hunter {
namespace {

void showPicture(const ObjectRef& button, const std::shared_ptr<Sprite>& picture) {
  // Without a picture the button keeps the one it already shows.
  if (!picture) return;
  if (GameObject* b = button.get())
    if (UiImage* image = b->getComponent<UiImage>()) image->sprite = picture;
}

}  // namespace

SoundSetting::SoundSetting() {
  HUNTER_OPERATION(SoundSetting, OnSound);
  HUNTER_OPERATION(SoundSetting, OffSound);
  HUNTER_OPERATION(SoundSetting, Click_SoundOnOff);
  HUNTER_OPERATION(SoundSetting, GrapicsHigh);
  HUNTER_OPERATION(SoundSetting, GrapicsLow);
  HUNTER_OPERATION(SoundSetting, GraphicHL);
}

void SoundSetting::findSourcesIfMissing() {
  // Only the first entry is tested: while it is alive the list stays as it is, and switchSources
  // skips later entries that are gone.
  if (!audioSource.empty() && audioSource.front()) return;
  audioSource.clear();
  for (AudioSource* s : engine().findObjectsOfType<AudioSource>()) audioSource.push_back(s);
}

void SoundSetting::switchSources(bool enabled) {
  for (const Ref<AudioSource>& r : audioSource)
    if (AudioSource* s = r.get()) s->setEnabled(enabled);
}

void SoundSetting::onFirstRun() {
  findSourcesIfMissing();
  // The setter writes the number back, so a stored -1 counts as on and becomes 0.
  if (engine().store().getInt(keys::Sounds) <= 0)
    OnSound();
  else
    OffSound();
  if (engine().store().getInt(keys::Graphics) <= 0)
    GrapicsHigh();
  else
    GrapicsLow();
}

void SoundSetting::OffSound() {
  IsOn = false;
  findSourcesIfMissing();
  switchSources(false);
  engine().store().setInt(keys::Sounds, 1);
  showPicture(SoundButton, OffPicture);
}

void SoundSetting::OnSound() {
  IsOn = true;
  findSourcesIfMissing();
  switchSources(true);
  engine().store().setInt(keys::Sounds, 0);
  showPicture(SoundButton, OnPicture);
}

void SoundSetting::Click_SoundOnOff() {
  if (IsOn)
    OffSound();
  else
    OnSound();
}

void SoundSetting::GrapicsHigh() {
  IsHigh = true;
  engine().store().setInt(keys::Graphics, 0);
  showPicture(GraphicButton, HighPicture);
  engine().service<QualitySettings>().setQualityLevel(1);
}

void SoundSetting::GrapicsLow() {
  IsHigh = false;
  showPicture(GraphicButton, LowPicture);
  engine().service<QualitySettings>().setQualityLevel(0);
  engine().store().setInt(keys::Graphics, 1);
}

void SoundSetting::GraphicHL() {
  if (IsHigh)
    GrapicsLow();
  else
    GrapicsHigh();
}

}  // namespace hunter
