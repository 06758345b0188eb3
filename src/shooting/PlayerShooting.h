#pragma once
// The rifle on the weapon barrel (tagged "WeaponBarrel"); the barrel's position is the muzzle and
// its forward axis the line of fire.
//  - Every frame an aim ray tells the player whether the crosshair lies on a body zone of an
//    animal: crosshair and aim tint change, the animal is outlined and a detect sound plays once
//    per acquisition.
//  - Shoot() (the play screen's fire button) plays the gun's clips, casts the shot ray against the
//    "PossibleTarget" layer, takes the first "Head" or "Target" hit, counts it, kills the animal
//    through its own death operation and hands the shot to a bullet camera.
//  - When a bullet camera reports its arrival, blood, zoom reset, death sound and damage image.
// A kill is decided at the moment of the shot by the collider's tag; the flight is presentation.
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace hunter {

class PlayScreenController;

// A ray-cast hit kept past its frame: the values, with checked handles in place of the pointers
// a RaycastHit holds (those are only valid until the end of the frame of the query).
struct HeldRaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;

  HeldRaycastHit() = default;
  explicit HeldRaycastHit(const RaycastHit& hit)
      : point(hit.point), normal(hit.normal), distance(hit.distance), collider(hit.collider), rigidbody(hit.rigidbody) {}
};

class PlayerShooting : public BehaviourOf<PlayerShooting> {
 public:
  // Zone flags: raised by a taken hit just before the hit handler runs, read and cleared by the
  // animal's death operation, all cleared at every shot.
  static inline bool HeadSHOT = false;
  static inline bool bodyShot = false;
  static inline bool heartShot = false;
  static inline bool lungShot = false;
  static inline bool brainShot = false;

  // Hit classes of HitFoundNew.
  static constexpr int kHeadHit = 1;
  static constexpr int kBodyHit = 2;
  static constexpr int kHeartHit = 3;
  static constexpr int kLungsHit = 4;
  static constexpr int kBrainHit = 5;

  static constexpr float kAimRayLength = 10000;
  static constexpr float kCameraaDelay = 1.8f;

  Ref<PlayScreenController> PlayScreenCtrl;
  // The zoom control; set to 0 when a bullet arrives.
  Ref<Slider> ZoomSlider;
  float timeBetweenBullets = 0.3f;
  float range = 100000;
  // Scaled seconds since the last ray-casting shot, counted only while the game is started.
  float timer = 0;
  Ray shootRay;
  HeldRaycastHit shootHit;
  std::vector<HeldRaycastHit> shootHits;
  uint32_t possibleTargetMask = 0;
  ObjectRef Bullet;        // template of the bullet shown in the holder
  ObjectRef BulletHolder;  // carries the bullet-holder button
  ObjectRef Blood;         // template of the blood effect
  ObjectRef obj;           // the object of the hit being examined
  ObjectRef Aim;           // carries the aim image
  Ref<LegacyAnimation> Anim;
  ObjectRef MuzleFlash;
  ObjectRef CrossHairNormal;
  ObjectRef CrossHairDetected;
  // Shown with CrossHairDetected while the zone under the crosshair is a protected animal's (one
  // that must not be shot), hidden otherwise: carries the colour-blind-safe no-shoot sign.
  ObjectRef CrossHairProtected;
  ObjectRef DamageImg;
  bool FirstHit = false;
  bool Detected = false;
  bool FLAGGG = false;
  ObjectRef eNEMY;   // carries the outline switched on for a body zone
  ObjectRef eNEMY1;  // carries the outline switched on for a head zone
  ObjectRef HitObjFinal;
  bool BloodOn = false;
  // Shots that cast a ray, counted so the effects of a shot (dust where a miss strikes) can
  // follow each one along shootRay.
  int32_t raysCast = 0;

  PlayerShooting();
  void onCreate() override;
  void onFirstRun() override;
  void update() override;

  // One press of the fire button (the play screen has already checked and spends the budget).
  void Shoot();
  // Starts the reload sequence alone.
  void RELOADGUN();
  void BloodOnOff(bool Blood);
  // The hit handler: `no` is the hit class (kHeadHit ...).
  void HitFoundNew(const RaycastHit& hit, int no);

  // The fire and reload clips of gun `weapon` ("Weapons"); empty for an index outside 0..9,
  // which plays no clip.
  static std::string fireClip(int weapon);
  static std::string reloadClip(int weapon);

  Sequence Reload();
  Sequence PlayHeadShotSound();
  Sequence PlayBodyShotSound();
  Sequence MuzzleFlash();

 private:
  void aimCheck();
  void handleArrival();
  void fireBulletCamera(const char* tag, const Vec3& target);
  // The legacy animation of the equipped gun's object, or null (logged once) when the saved gun
  // has no weapon object.
  LegacyAnimation* equippedGunAnimation(int weapon);
  bool warnedWeapon_ = false;
  // The taken hit and its zone, where the blood goes on arrival. shootHit and obj end on the last
  // hit of the shot's list, often an inner zone that the corpse hides, which would hide the blood.
  HeldRaycastHit bloodHit_;
  ObjectRef bloodOn_;
};

}  // namespace hunter
