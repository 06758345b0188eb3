#pragma once
// The one place that plays the game's short sounds: every other behaviour asks the shared
// manager for a named one-shot. A one-shot on a missing or disabled source is silent. Each
// one-shot plays at the player's volume for its group (effects, animals, interface clicks), and
// the sounds that tell the player something are announced to the captions.
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace hunter {

class SoundManager : public BehaviourOf<SoundManager> {
 public:
  static inline Ref<SoundManager> _instance;

  Ref<AudioSource> audioSource;
  std::shared_ptr<AudioClip> PressButtonClip, ShootSound, DeerrDeathSound, HeadShot, BodyShot, AttackSound,
      playerdieSound;
  // Each gun's own report, by gun index (the equipped one is the store's "Weapons"); a gun past
  // the list's end fires ShootSound.
  std::vector<std::shared_ptr<AudioClip>> GunShots;
  Ref<AudioSource> DinoAttack, PlayerDiee, ReloadSource;
  std::shared_ptr<AudioClip> ReloadSound, GirlDie, DetectSound;

  // The shared manager: the one kept, else the first found in the scene, else a new hidden one.
  static SoundManager& instance();

  void onCreate() override;

  void PlayButtonSound();
  void Shoot();
  void DeerDeathSound();
  void EnemyDetectSound();
  void GirlDieSound();
  void HeadShotSound();
  void BodyShotSound();
  void ReloadGun();
  void DinoAttck();
  // The attack sound of an animal at `from`, whose caption says which side it came from.
  void DinoAttck(const Vec3& from);
  // The hunter's death sound, once per manager (a scene): a charging animal's catch and its jaws
  // reaching the hunter's body are one death, and a second call while that death is heard (or
  // after it) plays nothing.
  void PlayerDie();

 private:
  bool playerDeathPlayed_ = false;
};

// Gives the button on its object the press sound, each time it is activated.
class PlayButtonPressSound : public BehaviourOf<PlayButtonPressSound> {
 public:
  void onEnable() override;
  void PlayButtonSound();

 private:
  // The listener is added once per button: re-activating a panel must not stack press sounds.
  bool registered_ = false;
};

}  // namespace hunter
