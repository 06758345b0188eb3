#include "scenes/SoundManager.h"

#include "platform/engine.h"

namespace hunter {
namespace {
void oneShot(const Ref<AudioSource>& source, const std::shared_ptr<AudioClip>& clip) {
  if (AudioSource* s = source.get())
    if (clip) s->playOneShot(clip);
}
}  // namespace

SoundManager& SoundManager::instance() {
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

void SoundManager::PlayButtonSound() { oneShot(audioSource, PressButtonClip); }
void SoundManager::Shoot() { oneShot(audioSource, ShootSound); }
void SoundManager::DeerDeathSound() { oneShot(audioSource, DeerrDeathSound); }
void SoundManager::EnemyDetectSound() { oneShot(audioSource, DetectSound); }
void SoundManager::GirlDieSound() { oneShot(audioSource, GirlDie); }
void SoundManager::HeadShotSound() { oneShot(audioSource, HeadShot); }
void SoundManager::BodyShotSound() { oneShot(audioSource, BodyShot); }
void SoundManager::ReloadGun() { oneShot(ReloadSource, ReloadSound); }
void SoundManager::DinoAttck() { oneShot(DinoAttack, AttackSound); }
void SoundManager::PlayerDie() { oneShot(PlayerDiee, playerdieSound); }

void PlayButtonPressSound::onEnable() {
  if (registered_) return;
  if (Button* b = getComponent<Button>()) {
    Ref<PlayButtonPressSound> self = this;
    b->onClick.addListener([self] {
      if (PlayButtonPressSound* p = self.get()) p->PlayButtonSound();
    });
    registered_ = true;
  }
}

void PlayButtonPressSound::PlayButtonSound() { SoundManager::instance().PlayButtonSound(); }

}  // namespace hunter
