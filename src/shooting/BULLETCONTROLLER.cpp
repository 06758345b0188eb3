/*
 * Gives each bullet model a texture and then plays a three-stage cartridge show. onFirstRun
 * applies the saved texture index and stores the following one; update adds up time and starts
 * each stage when its delay has passed. The helpers skip a missing sound, animator or object, so a
 * stage counts as played even when parts of it are not assigned.
 */
#include "shooting/BULLETCONTROLLER.h"

#include "platform/engine.h"
#include "scenes/PlayerOptions.h"
#include "shooting/bullettexture.h"
#include "state/keys.h"

namespace hunter {
namespace {
void playOnce(const Ref<AudioSource>& source, const std::shared_ptr<AudioClip>& clip) {
  if (AudioSource* s = source.get())
    if (clip) s->playOneShot(clip, options::volume(Engine::current().store(), options::kVolumeEffects));
}
void trigger(const Ref<Animator>& animator, const char* name) {
  if (Animator* a = animator.get()) a->setTrigger(name);
}
void activate(const ObjectRef& o) {
  if (GameObject* g = o.get()) g->setActive(true);
}
}  // namespace

void BULLETCONTROLLER::onFirstRun() {
  static bool warned = false;
  SettingsStore& store = engine().store();
  int index = store.getInt(keys::BulletTexture2);
  if (BulletMat) {
    if (auto tex = bulletTextureEntry(BulletTexture, index, "BULLETCONTROLLER", warned)) BulletMat->mainTexture = tex;
  }
  index += 1;
  // The index moves on even when no material is set; after 2 it becomes 3 and wraps to 0.
  if (index > 2) index = 0;
  store.setInt(keys::BulletTexture2, index);
}

void BULLETCONTROLLER::update() {
  // Real time: the show plays during a bullet camera's flight, while the time scale is 0.
  timer += engine().time().realDeltaTime();
  // The stages are separate tests, so a long frame that takes timer from 3 to 9 starts both the
  // stage at 4 and the one at 8.
  if (timer >= DeatachTime1 && !flag1) {
    playOnce(AudBullet, BulletStarted);
    trigger(DeatachAnimator, "part1");
    activate(DeatachParticles1);
    flag1 = true;
  }
  if (timer >= DeatachTime2 && !flag2) {
    playOnce(AudBullet, deatached);
    trigger(DeatachAnimator, "part2");
    activate(DeatachParticles2);
    flag2 = true;
  }
  if (timer >= DeatachTime3 && !flag3) {
    activate(Swoosh);
    trigger(DeatachAnimator, "Bullet");
    flag3 = true;
  }
}

}  // namespace hunter
