#pragma once
// On a bullet model: picks the next of three bullet textures (the saved "BulletTexture2" key,
// cycling 0, 1, 2), then plays the cartridge's show on real time, so it runs while the world is
// frozen: at DeatachTime1 the start sound, trigger "part1" and the first particles; at
// DeatachTime2 the detach sound, trigger "part2" and the second particles; at DeatachTime3 the
// swoosh and trigger "Bullet". Each stage fires once per instance.
#include <memory>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/render_data.h"

namespace hunter {

class BULLETCONTROLLER : public BehaviourOf<BULLETCONTROLLER> {
 public:
  Ref<AudioSource> AudBullet;
  std::shared_ptr<AudioClip> BulletStarted;
  std::shared_ptr<AudioClip> deatached;
  ObjectRef Swoosh;
  ObjectRef DeatachParticles1;
  ObjectRef DeatachParticles2;
  Ref<Animator> DeatachAnimator;
  float timer = 0;  // real seconds since the first run
  bool flag1 = false;
  bool flag2 = false;
  bool flag3 = false;
  float DeatachTime1 = 4;
  float DeatachTime2 = 8;
  float DeatachTime3 = 10;
  std::vector<std::shared_ptr<Texture>> BulletTexture;  // at least three
  std::shared_ptr<Material> BulletMat;

  void onFirstRun() override;
  void update() override;
};

}  // namespace hunter
