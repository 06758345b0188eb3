/*
 * Turns a press of the fire button into clips, a reload and, when the fire-rate timer allows, a
 * ray cast whose first "Head" or "Target" hit decides the kill at once. Shoot passes that hit to
 * HitFoundNew, which kills the animal and remembers where the blood goes, and then gives the hit
 * point to a bullet camera. The rest comes frames later: update polls the static EnemyHit flags of
 * the two bullet cameras, and handleArrival works from the bloodHit_, bloodOn_ and HitObjFinal
 * that the shot left behind. Before that poll, update casts the aim ray, whose Detected result
 * Shoot reads when it decides on the muzzle flash.
 */
#include "shooting/PlayerShooting.h"

#include <array>

#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "state/GameLayers.h"
#include "platform/log.h"
#include "scenes/SoundManager.h"
#include "shooting/CreateBullet.h"
#include "shooting/CreateBullet2.h"
#include "shooting/OutlinesHADER.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {
// Gun index -> clip base name. Gun 0 uses the third model's clips, as the gun table says.
constexpr std::array<const char*, 10> kGunClipBase = {"Gun3", "Gun1", "Gun2", "Gun4", "Gun5",
                                                      "Gun6", "Gun7", "Gun8", "Gun9", "Gun10"};
// Gun 0 gives "Gun3", so its clips are "Gun3_Fire" and "Gun3_Reload"; index 10 or -1 gives null,
// which the clip builders turn into an empty name.
const char* clipBase(int weapon) {
  return weapon >= 0 && weapon < static_cast<int>(kGunClipBase.size()) ? kGunClipBase[static_cast<size_t>(weapon)]
                                                                       : nullptr;
}

// These five tags change the crosshair, but only "Target" and "Head" also bring outline and detect
// sound in aimCheck, and only those two are taken by Shoot.
bool isZoneTag(const std::string& tag) {
  return tag == "Target" || tag == "Head" || tag == "Heart" || tag == "Lungs" || tag == "Brain";
}

void setActive(const ObjectRef& o, bool active) {
  if (GameObject* g = o.get()) g->setActive(active);
}

void setOutline(const ObjectRef& carrier, bool on) {
  if (GameObject* g = carrier.get())
    if (OutlinesHADER* outline = g->getComponent<OutlinesHADER>()) outline->setEnabled(on);
}

void setBulletHolderInteractable(const ObjectRef& holder, bool interactable) {
  if (GameObject* h = holder.get())
    if (Button* b = h->getComponent<Button>()) b->interactable = interactable;
}

GameManager& gm() { return GameManager::Instance(); }
}  // namespace

// The names registered here are the strings later given to startSequence, so renaming a sequence
// means changing both places.
PlayerShooting::PlayerShooting() {
  HUNTER_SEQUENCE(PlayerShooting, Reload);
  HUNTER_SEQUENCE(PlayerShooting, PlayHeadShotSound);
  HUNTER_SEQUENCE(PlayerShooting, PlayBodyShotSound);
  HUNTER_SEQUENCE(PlayerShooting, MuzzleFlash);
}

std::string PlayerShooting::fireClip(int weapon) {
  const char* base = clipBase(weapon);
  return base ? std::string(base) + "_Fire" : std::string();
}
std::string PlayerShooting::reloadClip(int weapon) {
  const char* base = clipBase(weapon);
  return base ? std::string(base) + "_Reload" : std::string();
}

// The mask holds a single layer bit, so the shot ray in Shoot passes by everything outside that
// layer.
void PlayerShooting::onCreate() { possibleTargetMask = layers::bit(gameLayers::kPossibleTarget); }

void PlayerShooting::onFirstRun() {
  GameObject* bullet = Bullet.get();
  GameObject* holder = BulletHolder.get();
  if (bullet && holder) engine().instantiate(*bullet, holder);
}

void PlayerShooting::update() {
  // Runs before the started test, so the crosshair already reacts while the game has not begun.
  aimCheck();
  PlayScreenController* psc = PlayScreenCtrl.get();
  if (!psc || !psc->IsGameStarted) return;
  // Scaled time: the fire rate stands still while a bullet camera freezes the world.
  timer += engine().time().deltaTime();
  if (!CreateBullet::EnemyHit && !CreateBullet2::EnemyHit) return;
  // Both flags are static and must be cleared before the arrival is handled, or the same arrival
  // would run again next frame. Two flags raised in one frame count as one arrival.
  CreateBullet::EnemyHit = false;
  CreateBullet2::EnemyHit = false;
  handleArrival();
}

void PlayerShooting::aimCheck() {
  RaycastHit hit;
  const Transform& barrel = transform();
  // The aim ray uses the default mask rather than possibleTargetMask, so an object that the shot
  // ray ignores can still end it.
  if (!engine().service<PhysicsWorld>().raycast(barrel.position(), barrel.forward(), hit, kAimRayLength,
                                                layers::kDefaultRaycastMask) ||
      !hit.collider)
    return;  // open sky keeps whatever state the aim was in
  GameObject& hitObject = hit.collider->gameObject();
  const std::string& tag = hitObject.tag();
  UiImage* aimImage = Aim ? Aim->getComponent<UiImage>() : nullptr;
  if (isZoneTag(tag)) {
    Detected = true;
    setActive(CrossHairNormal, false);
    // The protected sign first: the detected sign's cues read it as they come on.
    setActive(CrossHairProtected, hitObject.getComponentInParent<Patrol1>() != nullptr ||
                                      hitObject.getComponentInParent<MoveBetweenPoints>() != nullptr);
    setActive(CrossHairDetected, true);
    if (aimImage) aimImage->color = colors::red;
    // FLAGGG is the once-per-acquisition latch: it stays set while the ray moves between zones,
    // and only a hit on something that is not a zone releases it. A ray into open sky leaves it as
    // it was.
    if ((tag == "Target" || tag == "Head") && !FLAGGG) {
      if (OutlinesHADER* outline = hitObject.getComponentInParent<OutlinesHADER>()) {
        // The outline may sit on a parent of the hit collider, so the object that carries it is
        // remembered; setOutline looks for the component on exactly that object.
        outline->setEnabled(true);
        (tag == "Target" ? eNEMY : eNEMY1) = &outline->gameObject();
      }
      if (hitObject.getComponentInParent<Patrol>()) SoundManager::instance().EnemyDetectSound();
      FLAGGG = true;
    }
  } else {
    Detected = false;
    FLAGGG = false;
    setActive(CrossHairNormal, true);
    setActive(CrossHairDetected, false);
    setActive(CrossHairProtected, false);
    if (aimImage) aimImage->color = colors::white;
    setOutline(eNEMY, false);
    setOutline(eNEMY1, false);
  }
}

// Runs frames after the shot, so it reads only held handles and values, and each object may have
// gone by now. Without its target the blood stays in the world at the hit point.
void PlayerShooting::handleArrival() {
  GameObject* target = bloodOn_.get();
  if (BloodOn) {
    if (GameObject* bloodTemplate = Blood.get()) {
      GameObject& blood = engine().instantiate(*bloodTemplate, bloodHit_.point, identityRotation());
      if (target) {
        Transform& t = target->transform();
        blood.transform().setParent(&t);
        // The hit point is in world space; converting it to the parent's space keeps the blood on
        // that spot and lets it move with the animal.
        blood.transform().setLocalPosition(t.inverseTransformPoint(bloodHit_.point));
        // The normal is carried into the animal's space as a point and read as Euler angles.
        blood.transform().setLocalRotation(eulerToQuat(t.inverseTransformPoint(bloodHit_.normal)));
      }
    }
  }
  if (Slider* s = ZoomSlider.get()) s->setValue(0);
  if (GameObject* animal = HitObjFinal.get()) {
    if (Patrol* p = animal->getComponent<Patrol>())
      p->Male ? SoundManager::instance().DeerDeathSound() : SoundManager::instance().GirlDieSound();
    if (Patrol1* p = animal->getComponent<Patrol1>())
      p->Male ? SoundManager::instance().DeerDeathSound() : SoundManager::instance().GirlDieSound();
    if (MoveBetweenPoints* m = animal->getComponent<MoveBetweenPoints>())
      m->male ? SoundManager::instance().DeerDeathSound() : SoundManager::instance().GirlDieSound();
  }
  setActive(DamageImg, true);
}

LegacyAnimation* PlayerShooting::equippedGunAnimation(int weapon) {
  gameHandler* gh = gameHandler::_instancee.get();
  if (!gh) return nullptr;
  // The index comes from the saved settings and the list from the scene, so the two need not
  // agree.
  if (weapon < 0 || weapon >= static_cast<int>(gh->PlayerWihWeapon.size())) {
    if (!warnedWeapon_)
      logWarning("PlayerShooting: the saved gun " + std::to_string(weapon) + " has no weapon object (the scene has " +
                 std::to_string(gh->PlayerWihWeapon.size()) + "); its clips are not played");
    warnedWeapon_ = true;
    return nullptr;
  }
  GameObject* gun = gh->PlayerWihWeapon[static_cast<size_t>(weapon)].get();
  return gun ? gun->getComponent<LegacyAnimation>() : nullptr;
}

void PlayerShooting::Shoot() {
  SettingsStore& store = engine().store();
  // Counts presses, including those that the fire-rate test below turns away, and saturates
  // instead of overflowing. Hits wrap it back to 1, and its value then picks the bullet camera for
  // a body shot.
  store.setInt(keys::RandomNo, saturatingAdd(store.getInt(keys::RandomNo), 1));
  FirstHit = false;
  // The button stays off until the Reload sequence started below switches it on again, 0.5 + 1.5 =
  // 2 seconds later.
  setBulletHolderInteractable(BulletHolder, false);

  const int weapon = store.getInt(keys::Weapons);
  Anim = equippedGunAnimation(weapon);
  if (LegacyAnimation* a = Anim.get())
    if (std::string clip = fireClip(weapon); !clip.empty()) a->play(clip);
  if (!PlayScreenController::zoom && !Detected) startSequence("MuzzleFlash");
  // Reload clears this after its first half second, so it must be set before the sequence starts.
  PlayScreenController::OFFZoom = true;
  startSequence("Reload");
  HeadSHOT = bodyShot = heartShot = lungShot = brainShot = false;

  // A press inside the fire-rate window still plays the clips, flash and reload, but casts no ray.
  if (timer < timeBetweenBullets) return;
  timer = 0;
  raysCast = saturatingAdd(raysCast, 1);

  const Transform& barrel = transform();
  shootRay = {barrel.position(), barrel.forward()};
  // The query's own order (nearest first) decides which zone of a shot is taken; no re-sorting.
  const std::vector<RaycastHit> hits =
      engine().service<PhysicsWorld>().raycastAll(shootRay.origin, shootRay.direction, range, possibleTargetMask);
  shootHits.clear();
  for (const RaycastHit& hit : hits) shootHits.emplace_back(hit);
  // HitFoundNew raises FirstHit, so with hits "Target" then "Head" only the body shot counts. The
  // loop still runs to the end, leaving shootHit and obj on the last hit.
  for (const RaycastHit& hit : hits) {
    shootHit = HeldRaycastHit(hit);
    GameObject* hitObject = hit.collider ? &hit.collider->gameObject() : nullptr;
    obj = hitObject;
    if (!hitObject) continue;
    if (hitObject->compareTag("Head") && !FirstHit) {
      gm().HeadShotsCount += 1;
      startSequence("PlayHeadShotSound");
      logInfo("HeadShot");
      HeadSHOT = true;
      HitFoundNew(hit, kHeadHit);
      if (store.getInt(keys::RandomNo) >= 3) store.setInt(keys::RandomNo, 1);
      fireBulletCamera("BulletScript", hit.point);
    }
    if (hitObject->compareTag("Target") && !FirstHit) {
      gm().BodyShotsCount += 1;
      startSequence("PlayBodyShotSound");
      bodyShot = true;
      HitFoundNew(hit, kBodyHit);
      // This press has already raised the number. A stored 2 became 3 and wraps to 1, which picks
      // "BulletScript"; the next press makes it 2, which picks "BulletScript2". Misses do not wrap
      // it, so after two of them a 2 arrives here as 5 and also becomes 1.
      if (store.getInt(keys::RandomNo) >= 3) store.setInt(keys::RandomNo, 1);
      const int alternation = store.getInt(keys::RandomNo);
      if (alternation == 1) fireBulletCamera("BulletScript", hit.point);
      if (alternation == 2) fireBulletCamera("BulletScript2", hit.point);
    }
  }
}

void PlayerShooting::fireBulletCamera(const char* tag, const Vec3& target) {
  GameObject* holder = engine().findWithTag(tag);
  if (!holder) return;
  const Transform& barrel = transform();
  BulletCameraFlight* camera = nullptr;
  // The string_view makes this a comparison of text; comparing the bare pointers would compare
  // addresses.
  if (std::string_view(tag) == "BulletScript2")
    camera = holder->getComponent<CreateBullet2>();
  else
    camera = holder->getComponent<CreateBullet>();
  if (camera) camera->FireBullet(barrel.position(), target, barrel.rotation());
}

// Stores the blood's place before anything else, since handleArrival needs it after the flight.
// The zone tag sits on a collider that may be a child of the animal, hence the searches through
// the parents.
void PlayerShooting::HitFoundNew(const RaycastHit& hit, int no) {
  FirstHit = true;
  GameObject* hitObject = hit.collider ? &hit.collider->gameObject() : nullptr;
  bloodHit_ = HeldRaycastHit(hit);
  bloodOn_ = hitObject;
  if (!hitObject) return;
  GameManager& g = gm();
  // A target animal's kill view follows only the kill that completes the mission quota.
  auto killTarget = [&](Patrol& p) {
    HitObjFinal = &p.gameObject();
    p.DeerDeath(hit);
    p.Dead = true;
    // The caller must raise its counter first, because the sum has to include this kill. With a
    // quota of 3, one body kill and one head kill before, a second head kill gives 1 + 2 = 3 and
    // schedules the view.
    if (g.DeerDied + g.TotalDeerToKillByHeadShot >= g.TotalDeerToKill) p.invoke("Cameraa", kCameraaDelay);
  };
  // Touches no quota counter, and schedules the kill view every time.
  auto killProtected = [&](Patrol1& p) {
    HitObjFinal = &p.gameObject();
    p.DeerDeath(hit);
    p.Dead = true;
    p.invoke("Cameraa", kCameraaDelay);
  };
  switch (no) {
    case kHeadHit:
      logInfo("headShot");
      if (Patrol* p = hitObject->getComponentInParent<Patrol>()) {
        g.TotalDeerToKillByHeadShot += 1;
        killTarget(*p);
      }
      if (Patrol1* p = hitObject->getComponentInParent<Patrol1>()) killProtected(*p);
      break;
    case kBodyHit:
      if (Patrol* p = hitObject->getComponentInParent<Patrol>()) {
        g.DeerDied += 1;
        killTarget(*p);
      }
      if (Patrol1* p = hitObject->getComponentInParent<Patrol1>()) killProtected(*p);
      if (MoveBetweenPoints* m = hitObject->getComponent<MoveBetweenPoints>()) {
        HitObjFinal = hitObject;
        m->DeerDeath(hit);
        m->Dead = true;
      }
      break;
    // Heart, lungs and brain: no shot classifies a hit so, but the classes are kept for the
    // death handlers that count such kills.
    case kHeartHit:
    case kLungsHit:
    case kBrainHit:
      logInfo(no == kHeartHit ? "Heart" : no == kLungsHit ? "lungsShot" : "brainShot");
      if (Patrol* p = hitObject->getComponentInParent<Patrol>()) {
        p->DeerDeath(hit);
        p->Dead = true;
      }
      break;
    default:
      break;
  }
}

void PlayerShooting::RELOADGUN() { startSequence("Reload"); }

void PlayerShooting::BloodOnOff(bool Blood) { BloodOn = Blood; }

Sequence PlayerShooting::Reload() {
  // The animation of the equipped gun's object, looked up at the start of every reload.
  const int weapon = engine().store().getInt(keys::Weapons);
  // Looked up here as well as in Shoot, because RELOADGUN starts this sequence without a shot.
  Anim = equippedGunAnimation(weapon);
  co_await waitSeconds(0.5);
  // The handle is asked again after the wait, as the gun's object may have gone meanwhile; the
  // clip is that of the gun saved when the reload began.
  if (LegacyAnimation* a = Anim.get())
    if (std::string clip = reloadClip(weapon); !clip.empty()) a->play(clip);
  PlayScreenController::OFFZoom = false;
  co_await waitSeconds(1.5);
  setBulletHolderInteractable(BulletHolder, true);
}

Sequence PlayerShooting::PlayHeadShotSound() {
  // A fixed delay from the moment of the shot, independent of when the bullet camera reports its
  // arrival.
  co_await waitSeconds(0.8);
  SoundManager::instance().HeadShotSound();
}

Sequence PlayerShooting::PlayBodyShotSound() {
  co_await waitSeconds(0.8);
  SoundManager::instance().BodyShotSound();
}

Sequence PlayerShooting::MuzzleFlash() {
  setActive(MuzleFlash, true);
  co_await waitSeconds(0.5);
  setActive(MuzleFlash, false);
}

}  // namespace hunter
