// The rifle: aim detection, the fire-rate window, which zone a shot takes, the bullet-camera
// alternation, the delayed kill view, the muzzle flash and the handling of a bullet's arrival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/ShootingFixture.h"
#include "platform/log.h"

namespace hunter {
namespace {

using Rifle = testing::ShootingFixture;

// Four presses, of which two are refused. Aiming at the bush gives the ray something to hit
// without starting a bullet camera, whose frozen time would stop the fire-rate timer. The refused
// press at 0.25 s and the accepted one at 0.35 s bracket the length of the window.
TEST_F(Rifle, FireRateWindowRefusesTheRayButNotTheShowOfAShot) {
  aimAt(bush->transform().position());
  // The play scene has just started: the timer is below the window, so no ray is cast.
  press();
  EXPECT_TRUE(rifle().shootHits.empty());
  EXPECT_TRUE(muzzleFlash->activeSelf()) << "a refused press still flashes";

  waitFireWindow();
  press();
  ASSERT_EQ(rifle().shootHits.size(), 1u);
  EXPECT_EQ(rifle().shootHits[0].collider.get(), bush->getComponent<Collider>());
  // A press that casts a ray restarts the timer from 0; the later checks count from here.
  EXPECT_FLOAT_EQ(rifle().timer, 0);

  LegacyAnimation& gun = *handler->PlayerWihWeapon[0]->getComponent<LegacyAnimation>();
  // A refused press leaves the old hits in place, so the list is emptied first. Otherwise the
  // earlier hit would look like a new one.
  rifle().shootHits.clear();
  engine.runFrames(15);  // 0.25 s after the ray-casting press
  // Stops the clip of the previous press, so that finding it playing below can only be due to the
  // refused press.
  gun.stop();
  press();
  EXPECT_TRUE(rifle().shootHits.empty()) << "a press 0.25 s after a ray-casting press casts no ray";
  EXPECT_TRUE(gun.isPlaying(PlayerShooting::fireClip(0))) << "the refused press still plays the fire clip";
  EXPECT_EQ(rifle().runningSequences("Reload"), 3) << "every press runs its own reload";
  // The timer stands at about 0.25 here. Had the refused press reset it, it would be 0, and fast
  // tapping could keep the rifle from ever casting again.
  EXPECT_GT(rifle().timer, 0.2f) << "a refused press does not restart the window";

  engine.runFrames(6);  // 0.35 s after the last ray-casting press
  press();
  EXPECT_EQ(rifle().shootHits.size(), 1u) << "the next press after the window casts again";
  // Accepted and refused presses cost the same: two of each make 4.
  EXPECT_EQ(gm().BulletsCounter, 4) << "the play screen spends a bullet on every press";
}

// Nothing is pressed here, so the timer is never reset and its growth can be read directly. One
// second before the game is started adds nothing; 60 frames at half scale add 0.5.
TEST_F(Rifle, FireRateTimerCountsOnlyWhileTheGameIsStarted) {
  waitFireWindow();
  float before = rifle().timer;
  psc().IsGameStarted = false;
  engine.runFor(1.0);
  EXPECT_FLOAT_EQ(rifle().timer, before);
  psc().IsGameStarted = true;
  engine.time().setTimeScale(0.5f);
  engine.runFrames(60);
  EXPECT_NEAR(rifle().timer, before + 0.5f, 1e-3) << "the timer grows by scaled time";
}

// One row per side from which the ray comes. From x = 30 it meets the head first, from x = -30 the
// body. The body zone carries the tag Target, which is why the second row expects that name.
struct DoubleZoneCase {
  const char* name;
  Vec3 from;  // the ray runs along x through both zones, so the nearer one is met first
  const char* takenZone;
  int headShots, bodyShots, headKills, bodyKills;
};

class DoubleZoneShot : public Rifle, public ::testing::WithParamInterface<DoubleZoneCase> {};

// The ray passes through both zones, but only the first hit may count. Counting both would kill
// one animal twice and raise both shot counters.
TEST_P(DoubleZoneShot, TakesOnlyTheHitTheQueryReturnsFirst) {
  const DoubleZoneCase& c = GetParam();
  LogCapture log;
  waitFireWindow();
  aimFrom(c.from, {0, 1.3f, 0});
  press();
  ASSERT_EQ(rifle().shootHits.size(), 2u) << "the shot ray passes through head and body";
  EXPECT_EQ(rifle().shootHits[0].collider->tag(), c.takenZone);
  EXPECT_EQ(gm().HeadShotsCount, c.headShots);
  EXPECT_EQ(gm().BodyShotsCount, c.bodyShots);
  // The two kinds of kill go to separate counters: a head shot raises this one and leaves DeerDied
  // at 0, a body shot does the reverse.
  EXPECT_EQ(gm().TotalDeerToKillByHeadShot, c.headKills);
  EXPECT_EQ(gm().DeerDied, c.bodyKills);
  ASSERT_EQ(deer().deaths.size(), 1u) << "one death per shot";
  const testing::DeathRecord& d = deer().deaths[0];
  EXPECT_EQ(d.zone, c.takenZone);
  // The death record keeps the flags as they were when the death operation ran, so it can show the
  // order; reading them from the rifle now could not.
  EXPECT_EQ(d.headFlag, c.headShots == 1) << "the zone flag is raised before the death operation";
  EXPECT_EQ(d.bodyFlag, c.bodyShots == 1);
  EXPECT_TRUE(deer().Dead);
  EXPECT_EQ(rifle().HitObjFinal.get(), &deer().gameObject());
  EXPECT_EQ(log.count("HeadShot"), c.headShots);
  EXPECT_EQ(log.count("headShot"), c.headShots);
  EXPECT_EQ(engine.time().timeScale(), 0) << "a taken hit starts a bullet camera";
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleZoneShot,
                         ::testing::Values(DoubleZoneCase{"head_nearer", {30, 1.3f, 0}, "Head", 1, 0, 1, 0},
                                           DoubleZoneCase{"body_nearer", {-30, 1.3f, 0}, "Target", 0, 1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class InnerZone : public Rifle, public ::testing::WithParamInterface<const char*> {};

// Heart, lungs and brain turn the crosshair red like any other zone, but they bring no outline,
// sound, kill or bullet camera. The parameter serves both as the zone's name and as its tag.
TEST_P(InnerZone, IsDetectedByTheAimButAShotChangesNoCounter) {
  const std::string tag = GetParam();
  waitFireWindow();
  aimAt(zoneCentre(deer(), tag));
  EXPECT_TRUE(rifle().Detected);
  EXPECT_TRUE(crossDetected->activeSelf());
  EXPECT_FALSE(crossNormal->activeSelf());
  EXPECT_EQ(aim->getComponent<UiImage>()->color, colors::red);
  EXPECT_FALSE(deer().getComponent<OutlinesHADER>()->enabled()) << "only head and body zones outline the animal";
  EXPECT_EQ(plays("DetectSound"), 0);

  press();
  // Confirms that the ray was cast and met the inner zone, so the unchanged counters below are not
  // simply the result of a refused press.
  ASSERT_EQ(rifle().shootHits.size(), 1u);
  EXPECT_EQ(rifle().shootHits[0].collider->tag(), tag);
  EXPECT_FALSE(rifle().FirstHit);
  EXPECT_EQ(gm().HeadShotsCount + gm().BodyShotsCount + gm().DeerDied + gm().TotalDeerToKillByHeadShot, 0);
  EXPECT_EQ(gm().HeartShotDied + gm().LungShotDied + gm().BrainShotDied, 0);
  EXPECT_TRUE(deer().deaths.empty());
  EXPECT_EQ(engine.time().timeScale(), 1) << "no bullet camera runs";
  EXPECT_EQ(cameraJustFired(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, InnerZone, ::testing::Values("Heart", "Lungs", "Brain"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// Follows one aim across bush, body, head, sky, bush, head, bush and cow. Only going from
// undetected to detected counts as an acquisition, so the deer's sound plays twice in all although
// three of its zones are aimed at.
TEST_F(Rifle, OutlineAndDetectSoundComeOncePerAcquisition) {
  OutlinesHADER& outline = *deer().getComponent<OutlinesHADER>();
  UiImage& aimImage = *aim->getComponent<UiImage>();
  EXPECT_FALSE(outline.enabled()) << "outlines start switched off";

  aimAt(bush->transform().position());
  EXPECT_FALSE(rifle().Detected);
  aimAt(zoneCentre(deer(), "Body"));
  EXPECT_TRUE(outline.enabled());
  EXPECT_EQ(rifle().eNEMY.get(), &deer().gameObject());
  EXPECT_EQ(plays("DetectSound"), 1);
  engine.runFrames(10);
  EXPECT_EQ(plays("DetectSound"), 1) << "resting on the zone does not repeat the sound";

  aimAt(zoneCentre(deer(), "Head"));  // zone to zone: nothing repeats
  EXPECT_EQ(plays("DetectSound"), 1);
  // eNEMY is set when the body is acquired and eNEMY1 when the head is. Sliding from body to head
  // is no new acquisition, so eNEMY1 is still empty here and is filled only after the reset
  // further down.
  EXPECT_FALSE(rifle().eNEMY1);

  // The sky gives the aim ray nothing to hit. Detection is lowered only by hitting a collider that
  // is not a zone, so everything stays as it was.
  aimAtSky();  // open sky keeps the detected state
  EXPECT_TRUE(rifle().Detected);
  EXPECT_TRUE(outline.enabled());
  EXPECT_EQ(aimImage.color, colors::red);

  aimAt(bush->transform().position());  // a non-zone collider resets everything
  EXPECT_FALSE(rifle().Detected);
  EXPECT_FALSE(rifle().FLAGGG);
  EXPECT_FALSE(outline.enabled());
  EXPECT_TRUE(crossNormal->activeSelf());
  EXPECT_FALSE(crossDetected->activeSelf());
  EXPECT_EQ(aimImage.color, colors::white);

  aimAt(zoneCentre(deer(), "Head"));
  EXPECT_EQ(rifle().eNEMY1.get(), &deer().gameObject());
  EXPECT_TRUE(outline.enabled());
  EXPECT_EQ(plays("DetectSound"), 2);

  // The bush in between clears the detected state. Without it, moving from deer to cow would not
  // be an acquisition, and the missing sound would prove nothing.
  aimAt(bush->transform().position());
  aimAt(zoneCentre(cow(), "Body"));
  EXPECT_TRUE(cow().getComponent<OutlinesHADER>()->enabled());
  EXPECT_EQ(plays("DetectSound"), 2) << "only target animals play the detect sound";
}

enum class Shot { Body, Head, Miss };

// Shots and cameras are read by the same index, so both lists need the same length. A start key
// below 0 leaves the store without the key.
struct AlternationCase {
  const char* name;
  int startKey;  // -1: the key is absent
  std::vector<Shot> shots;
  std::vector<int> cameras;  // 1, 2, or 0 for none
  int endKey;
};

class BulletCameraAlternation : public Rifle, public ::testing::WithParamInterface<AlternationCase> {};

// With the key at 1 a body hit takes the second camera and leaves 2; with it absent or at 2 the
// first camera flies and leaves 1. Three body hits from an absent key thus give cameras 1, 2, 1. A
// miss changes nothing, and a head hit takes the first camera whatever the key, yet still moves
// the key on.
TEST_P(BulletCameraAlternation, FollowsTheRandomNoKey) {
  const AlternationCase& c = GetParam();
  if (c.startKey >= 0) engine.store().setInt(keys::RandomNo, c.startKey);
  for (size_t i = 0; i < c.shots.size(); ++i) {
    SCOPED_TRACE("shot " + std::to_string(i));
    // Needed before every shot, since the previous press restarted the timer and a refused press
    // would start no camera.
    waitFireWindow();
    if (c.shots[i] == Shot::Body) aimAt(zoneCentre(deer(), "Body"));
    if (c.shots[i] == Shot::Head) aimAt(zoneCentre(deer(), "Head"));
    if (c.shots[i] == Shot::Miss) aimAtSky();
    press();
    EXPECT_EQ(cameraJustFired(), c.cameras[i]);
    runUntilUnfrozen();
    // One more frame lets the rifle consume the arrival flag, so that it does not carry over into
    // the next shot.
    engine.step();
  }
  EXPECT_EQ(engine.store().getInt(keys::RandomNo), c.endKey);
}

// The last two rows start from keys outside the cycle and must behave as if it began anew: cameras
// 1 and 2, then key 2. The int limit is included because adding one to it would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, BulletCameraAlternation,
    ::testing::Values(
        AlternationCase{"three_body_hits", -1, {Shot::Body, Shot::Body, Shot::Body}, {1, 2, 1}, 1},
        AlternationCase{"body_miss_body", -1, {Shot::Body, Shot::Miss, Shot::Body}, {1, 0, 1}, 1},
        AlternationCase{"head_with_key_absent", -1, {Shot::Head}, {1}, 1},
        AlternationCase{"head_when_body_would_take_the_second", 1, {Shot::Head}, {1}, 2},
        AlternationCase{"head_then_body_alternates_on", 1, {Shot::Head, Shot::Body}, {1, 1}, 1},
        AlternationCase{"large_saved_key_restarts", 7, {Shot::Body, Shot::Body}, {1, 2}, 2},
        AlternationCase{"saved_key_at_the_int_limit_restarts", 2147483647, {Shot::Body, Shot::Body}, {1, 2}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A target animal shows its kill view only when this kill fills the quota: 3 earlier kills plus
// this one make 4, while 1 plus 1 does not. A protected animal shows it at any count.
struct KillViewCase {
  const char* name;
  bool protectedAnimal;
  int earlierKills;  // DeerDied before the shot; the quota is 4
  bool expectView;
};

class KillView : public Rifle, public ::testing::WithParamInterface<KillViewCase> {};

TEST_P(KillView, ComesOnePointEightSecondsAfterTheBulletCameraEnds) {
  const KillViewCase& c = GetParam();
  Behaviour& animal = c.protectedAnimal ? static_cast<Behaviour&>(cow()) : static_cast<Behaviour&>(deer());
  GameObject& view = c.protectedAnimal ? *cow().camera.get() : *deer().camera.get();
  // Must be set before the press, because the shot itself decides whether the view is scheduled,
  // as the isInvoking check right after it shows.
  gm().DeerDied = c.earlierKills;
  waitFireWindow();
  aimAt(zoneCentre(animal, "Body"));
  press();
  ASSERT_NE(cameraJustFired(), 0);
  EXPECT_EQ(animal.isInvoking("Cameraa"), c.expectView);
  runUntilUnfrozen();
  const double flightEnd = engine.time().realTime();
  // A negative value means not shown yet. Only the first frame with an active view is recorded, so
  // the view staying on does not shift the time.
  double shown = -1;
  // The loop always runs its full 3 s, well past 1.8, so the rows that expect no view also cover
  // the moment at which one would have come.
  while (engine.time().realTime() - flightEnd < 3.0) {
    engine.step();
    if (view.activeSelf() && shown < 0) shown = engine.time().realTime();
  }
  if (!c.expectView) {
    EXPECT_FALSE(view.activeSelf());
    EXPECT_TRUE(animal.enabled());
    return;
  }
  ASSERT_GE(shown, 0) << "the kill view never came";
  // The delay is scheduled at the press but does not run down during the frozen flight. Counted
  // from the flight's end, at scale 1 again, the whole 1.8 s remains.
  EXPECT_NEAR(shown - flightEnd, 1.8, kFrame + 1e-6);
  EXPECT_FALSE(animal.enabled()) << "Cameraa stops the animal's behaviour";
}

INSTANTIATE_TEST_SUITE_P(Table, KillView,
                         ::testing::Values(KillViewCase{"quota_completing_target", false, 3, true},
                                           KillViewCase{"earlier_target", false, 1, false},
                                           KillViewCase{"protected_first_kill", true, 0, true},
                                           KillViewCase{"protected_after_quota", true, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlashCase {
  const char* name;
  bool zoomView;
  bool detected;
  bool flash;
};

class MuzzleFlash : public Rifle, public ::testing::WithParamInterface<FlashCase> {};

// The flash needs both conditions, so each of the last two rows breaks exactly one of them.
TEST_P(MuzzleFlash, ShowsOnlyWithZoomOffAndTheNormalCrosshair) {
  const FlashCase& c = GetParam();
  waitFireWindow();
  // The heart zone is detected but kills nothing, so no bullet camera freezes the flash.
  aimAt(c.detected ? zoneCentre(deer(), "Heart") : bush->transform().position());
  if (c.zoomView) {
    psc().ZoomOn();
    // The step lets the play screen act on the zoom request; the assert then makes sure the row
    // really tests the zoomed view.
    engine.step();
    ASSERT_TRUE(PlayScreenController::zoom);
  }
  // Checked after zooming and before the press, so that a changed aim is not mistaken for a wrong
  // flash.
  ASSERT_EQ(rifle().Detected, c.detected);
  press();
  EXPECT_EQ(muzzleFlash->activeSelf(), c.flash);
  EXPECT_TRUE(PlayScreenController::OFFZoom) << "every shot asks the scope to zoom out";
  // After 0.6 s the flash is over and the reload clip has begun. Lowering OFFZoom belongs to that
  // clip, so a check right after the press would still find it raised.
  engine.runFor(0.6);
  EXPECT_FALSE(muzzleFlash->activeSelf());
  EXPECT_FALSE(PlayScreenController::OFFZoom) << "the reload clip lowers the zoom-out request";
}

INSTANTIATE_TEST_SUITE_P(Table, MuzzleFlash,
                         ::testing::Values(FlashCase{"normal", false, false, true},
                                           FlashCase{"zoomed", true, false, false},
                                           FlashCase{"detected", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one reload from the press: the fire clip at once, the reload clip by 0.55 s, the holder
// still locked at 1.55 s and usable again at 2.05 s.
TEST_F(Rifle, ReloadPlaysTheGunsClipsAndReenablesTheBulletHolder) {
  // The stored number is an index from 0, while the clip names for this gun count from 1: index 3
  // plays the Gun4 clips.
  engine.store().setInt(keys::Weapons, 3);
  handler->PlayerWihWeapon[3]->setActive(true);  // the equipped gun is the one shown
  LegacyAnimation& gun = *handler->PlayerWihWeapon[3]->getComponent<LegacyAnimation>();
  Button& holder = *bulletHolder->getComponent<Button>();
  press();
  EXPECT_TRUE(gun.isPlaying("Gun4_Fire"));
  EXPECT_FALSE(holder.interactable);
  engine.runFor(0.55);
  EXPECT_TRUE(gun.isPlaying("Gun4_Reload"));
  engine.runFor(1.0);
  EXPECT_FALSE(holder.interactable);
  engine.runFor(0.5);
  EXPECT_TRUE(holder.interactable);
}

// Index 12 has neither weapon object nor clip name. The press must still run its reload to the
// end, or the bullet holder would stay locked for good.
TEST_F(Rifle, GunOutsideTheTablePlaysNoClip) {
  engine.store().setInt(keys::Weapons, 12);
  LogCapture log;
  press();
  // Just past the roughly 2 s that a reload lasts, so the holder's release can be checked.
  engine.runFor(2.1);
  for (const ObjectRef& w : handler->PlayerWihWeapon) EXPECT_FALSE(w->getComponent<LegacyAnimation>()->isPlaying());
  EXPECT_TRUE(bulletHolder->getComponent<Button>()->interactable) << "the reload still ends";
  EXPECT_EQ(log.count("has no weapon object"), 1) << "told once, not at every look-up";
  EXPECT_EQ(PlayerShooting::fireClip(12), "");
  // Index 0 is an exception: it uses the Gun3 clip, so names cannot be worked out as index plus
  // one throughout. Index 9 follows the usual pattern with Gun10.
  EXPECT_EQ(PlayerShooting::fireClip(0), "Gun3_Fire");
  EXPECT_EQ(PlayerShooting::reloadClip(9), "Gun10_Reload");
}

// The flight's 7.4 real seconds do not count towards the delay. After the unfreeze, 0.75 s is
// still too early and 0.85 s is past the 0.8.
TEST_F(Rifle, ShotSoundsFollowThePressAfterPointEightSecondsOfPlay) {
  waitFireWindow();
  aimAt(zoneCentre(deer(), "Head"));
  press();
  runUntilUnfrozen();
  EXPECT_EQ(plays("HeadShot"), 0) << "the sound waits on scaled time, frozen during the flight";
  engine.runFor(0.75);
  EXPECT_EQ(plays("HeadShot"), 0);
  engine.runFor(0.1);
  EXPECT_EQ(plays("HeadShot"), 1);
  EXPECT_EQ(plays("BodyShot"), 0);
}

// The two rows vary blood and sex together, so each switch is seen in both of its states.
struct ArrivalCase {
  const char* name;
  bool bloodOn;
  bool male;
  const char* deathSound;
};

class Arrival : public Rifle, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrival, IsHandledOnceWithBloodOnlyWhenSwitchedOn) {
  const ArrivalCase& c = GetParam();
  rifle().BloodOnOff(c.bloodOn);
  deer().Male = c.male;
  waitFireWindow();
  aimAt(zoneCentre(deer(), "Body"));
  press();
  // Copied straight after the press, as the rifle's own hit is live state that may have changed by
  // the time the blood is checked.
  const Vec3 hitPoint = rifle().shootHit.point;
  EXPECT_FALSE(damageImg->activeSelf());
  runUntilUnfrozen();
  // Half a second of frames after the arrival. If the rifle handled the flag more than once, the
  // sound and blood counts below would exceed 1.
  engine.runFrames(30);
  EXPECT_FALSE(CreateBullet::EnemyHit);
  EXPECT_FALSE(CreateBullet2::EnemyHit);
  EXPECT_FLOAT_EQ(zoomSlider->value(), 0);
  EXPECT_TRUE(damageImg->activeSelf());
  EXPECT_EQ(plays(c.deathSound), 1);
  // Together with the check above, this shows that the other sex's sound did not play as well.
  EXPECT_EQ(plays("DeerDeath") + plays("GirlDie"), 1);
  std::vector<GameObject*> blood = objectsNamed("Blood");
  if (!c.bloodOn) {
    EXPECT_TRUE(blood.empty());
    return;
  }
  ASSERT_EQ(blood.size(), 1u);
  // The blood hangs on the zone that was hit, so it moves with the animal, while its world
  // position must still be the hit point.
  EXPECT_EQ(blood[0]->parentObject(), &zoneOf(deer(), "Body"));
  EXPECT_NEAR(glm::distance(blood[0]->transform().position(), hitPoint), 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, Arrival,
                         ::testing::Values(ArrivalCase{"blood_male", true, true, "DeerDeath"},
                                           ArrivalCase{"no_blood_female", false, false, "GirlDie"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lone box with the body zone's tag counts as a body shot and gets its flight, but there is no
// animal to die. The kill count stays 0 and HitObjFinal stays empty, and the arrival has to cope
// with that.
TEST_F(Rifle, ZoneWithoutAnAnimalStillStartsABulletCamera) {
  GameObject& post = engine.createObject("Post");
  post.setTag("Target");
  post.setLayer("PossibleTarget");
  post.transform().setPosition({0, 1.2f, -15});
  post.addComponent<BoxCollider>();
  waitFireWindow();
  aimAt(post.transform().position());
  press();
  EXPECT_TRUE(rifle().FirstHit);
  EXPECT_EQ(gm().BodyShotsCount, 1);
  EXPECT_EQ(gm().DeerDied, 0);
  EXPECT_EQ(cameraJustFired(), 1);
  EXPECT_FALSE(rifle().HitObjFinal);
  runUntilUnfrozen();
  engine.step();
  EXPECT_EQ(plays("DeerDeath") + plays("GirlDie"), 0) << "no animal was ever killed, so no death sound";
  // The rest of the arrival still runs: only the death sound depends on a killed animal, not the
  // damage image.
  EXPECT_TRUE(damageImg->activeSelf());
}

}  // namespace
}  // namespace hunter
