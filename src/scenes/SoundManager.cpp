/*
 * Plays the game's one-shot sounds at the player's chosen volume and announces some of them as
 * captions. The play methods pick a source, a clip and a volume group and pass them to oneShot,
 * which does nothing if the source or clip is missing. Callers reach the manager through instance,
 * and PlayButtonPressSound uses it to add a click to the button on its own object.
 */
#include "scenes/SoundManager.h"

#include "platform/engine.h"
#include "scenes/PlayerOptions.h"
#include "scenes/SoundCaptions.h"
#include "state/keys.h"

namespace hunter {
namespace {
// Each sound belongs to one of the player's volume groups: effects, animals or interface clicks.
void oneShot(const Ref<AudioSource>& source, const std::shared_ptr<AudioClip>& clip, const options::IntOption& group) {
  if (AudioSource* s = source.get())
    if (clip) s->playOneShot(clip, options::volume(Engine::current().store(), group));
}
}  // namespace

SoundManager& SoundManager::instance() {
  // The cached reference is tried first; when it resolves to nothing, the manager found or created
  // below is cached for the next call.
  if (SoundManager* m = _instance.get()) return *m;
  Engine& engine = Engine::current();
  if (SoundManager* found = engine.findObjectOfType<SoundManager>()) {
    _instance = found;
    return *found;
  }
  // None in the scene: a silent stand-in with no sources, so callers never have to check.
  GameObject& holder = engine.createObject("SoundManager (fallback)");
  SoundManager& m = holder.addComponent<SoundManager>();
  _instance = &m;
  return m;
}

void SoundManager::onCreate() { audioSource = getComponent<AudioSource>(); }

void SoundManager::PlayButtonSound() { oneShot(audioSource, PressButtonClip, options::kVolumeInterface); }
void SoundManager::Shoot() {
  const int gun = engine().store().getInt(keys::Weapons);
  // With two entries in GunShots, weapon 2 is out of range and gets ShootSound, as does a negative
  // number or an empty entry.
  const bool own = gun >= 0 && static_cast<size_t>(gun) < GunShots.size() && GunShots[static_cast<size_t>(gun)];
  oneShot(audioSource, own ? GunShots[static_cast<size_t>(gun)] : ShootSound, options::kVolumeEffects);
}
void SoundManager::DeerDeathSound() { oneShot(audioSource, DeerrDeathSound, options::kVolumeAnimals); }
void SoundManager::EnemyDetectSound() {
  oneShot(audioSource, DetectSound, options::kVolumeEffects);
  SoundCaptions::post("Animal in the crosshair");
}
void SoundManager::GirlDieSound() { oneShot(audioSource, GirlDie, options::kVolumeAnimals); }
void SoundManager::HeadShotSound() { oneShot(audioSource, HeadShot, options::kVolumeEffects); }
void SoundManager::BodyShotSound() { oneShot(audioSource, BodyShot, options::kVolumeEffects); }
void SoundManager::ReloadGun() { oneShot(ReloadSource, ReloadSound, options::kVolumeEffects); }
void SoundManager::DinoAttck() {
  // No position is given here, so the source stays where it last was and the caption names no
  // side.
  oneShot(DinoAttack, AttackSound, options::kVolumeAnimals);
  SoundCaptions::post("Roar");
}
void SoundManager::DinoAttck(const Vec3& from) {
  // The roar's source is its own object: put it where the animal roars, so a spatial roar is
  // heard from that side.
  if (AudioSource* roar = DinoAttack.get()) roar->transform().setPosition(from);
  oneShot(DinoAttack, AttackSound, options::kVolumeAnimals);
  SoundCaptions::post("Roar", from);
}
void SoundManager::PlayerDie() {
  if (playerDeathPlayed_) return;
  playerDeathPlayed_ = true;
  oneShot(PlayerDiee, playerdieSound, options::kVolumeEffects);
}

void PlayButtonPressSound::onEnable() {
  // onEnable can run again when the object is shown again; a second listener would play two clicks
  // per press.
  if (registered_) return;
  if (Button* b = getComponent<Button>()) {
    Ref<PlayButtonPressSound> self = this;
    // The listener holds a reference that is checked at each press, so a press after the component
    // is gone does nothing.
    b->onClick.addListener([self] {
      if (PlayButtonPressSound* p = self.get()) p->PlayButtonSound();
    });
    registered_ = true;
  }
}

void PlayButtonPressSound::PlayButtonSound() { SoundManager::instance().PlayButtonSound(); }

}  // namespace hunter
