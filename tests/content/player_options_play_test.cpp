// The player's options in a running hunt: a remapped key or controller button fires, the colour-blind-safe option
// changes the crosshair's shape over a zone, invert look turns the view the other way, and the
// quick replay shortens the bullet camera, the pause panel's blood switch decides whether a hit
// bleeds; each leaves the hunt as it was when off.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <SDL.h>

#include "content/PlayScene.h"
#include "mission/DesktopControls.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/window_sdl.h"
#include "scenes/PlayerOptions.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "platform/render.h"
#include "shooting/CreateBullet.h"
#include "shooting/PlayerLook.h"
#include "shooting/PlayerShooting.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

const GameData& data() { return *testing::sourceGameData(); }

// A level 3 hunt, with the options set first as the settings panel would.
class HuntWithOptions : public ::testing::Test {
 protected:
  void start(const std::function<void(SettingsStore&)>& choose) {
    GameManager::resetForNewProcess();
    options::resetWarnings();
    GameManager::Instance().CurrentLevelNumber = 3;
    choose(engine.store());
    engine.beginBatch();
    buildPlayScene(engine, data());
    engine.endBatch();
    engine.step();
    gh = gameHandler::_instancee.get();
    ASSERT_NE(gh, nullptr);
    if (Transform* play = gh->Objective->transform().find("Play")) play->gameObject().getComponent<Button>()->click();
    engine.runFrames(2);
    ASSERT_TRUE(engine.findObjectOfType<DesktopControls>()->huntRunning());
  }
  void press(Key k) {
    input.injectKey(k, true);
    input.injectKey(k, false);
    engine.runFrames(2);
  }
  int shots() const { return GameManager::Instance().BulletsCounter; }

  Engine engine;
  Input& input = engine.service<Input>();
  gameHandler* gh = nullptr;
};

TEST_F(HuntWithOptions, ARemappedFireKeyFiresAndTheOldOneNoLonger) {
  start([](SettingsStore& s) { options::setKey(s, options::Action::Fire, Key::F); });
  press(Key::Space);
  EXPECT_EQ(shots(), 0);
  press(Key::F);
  EXPECT_EQ(shots(), 1);
}

TEST_F(HuntWithOptions, WithDefaultKeysSpaceFiresAndFDoesNothing) {
  start([](SettingsStore&) {});
  press(Key::F);
  EXPECT_EQ(shots(), 0);
  press(Key::Space);
  EXPECT_EQ(shots(), 1);
}

// A controller button as SDL reports it, through the window's event routing.
void pressControllerButton(Engine& engine, uint8_t button) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = button;
  routeSdlEvent(engine, e, {});
  e.type = SDL_CONTROLLERBUTTONUP;
  routeSdlEvent(engine, e, {});
  engine.runFrames(2);
}

TEST_F(HuntWithOptions, AControllerButtonFiresOnceAPlayerGaveItTheFireAction) {
  start([](SettingsStore& s) { options::setPadButton(s, options::Action::Fire, PadButton::X); });
  pressControllerButton(engine, SDL_CONTROLLER_BUTTON_Y);  // no action's button
  EXPECT_EQ(shots(), 0);
  pressControllerButton(engine, SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(shots(), 1);
}

TEST_F(HuntWithOptions, WithDefaultControllerButtonsXAndYDoNothing) {
  start([](SettingsStore&) {});
  pressControllerButton(engine, SDL_CONTROLLER_BUTTON_X);
  pressControllerButton(engine, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(shots(), 0);
  EXPECT_FALSE(gh->isInfrared);
}

// The F1 help names the controller buttons the player gave actions, each with its action; with
// none chosen it lists only the fixed controller row.
TEST_F(HuntWithOptions, TheHelpListsTheControllerButtonsThePlayerChose) {
  start([](SettingsStore& s) {
    options::setPadButton(s, options::Action::Fire, PadButton::X);
    options::setPadButton(s, options::Action::Thermal, PadButton::Back);
  });
  std::string help;
  for (const Text* t : engine.findObjectOfType<DesktopControls>()->ControlsHelp->getComponentsInChildren<Text>(true))
    help += t->text + "\n";
  EXPECT_NE(help.find("Controller X  /  BACK\n"), std::string::npos) << help;
  EXPECT_NE(help.find("X fire, BACK thermal vision\n"), std::string::npos) << help;
  EXPECT_EQ(help.find("scope,"), std::string::npos) << "no button was given the scope: " << help;
}

TEST_F(HuntWithOptions, WithoutChosenControllerButtonsTheHelpHasNoRowForThem) {
  start([](SettingsStore&) {});
  int controllerRows = 0;
  for (const Text* t : engine.findObjectOfType<DesktopControls>()->ControlsHelp->getComponentsInChildren<Text>(true))
    controllerRows += t->text.rfind("Controller", 0) == 0;
  EXPECT_EQ(controllerRows, 1);
}

TEST_F(HuntWithOptions, ARemappedControllerButtonStartsThermalVision) {
  start([](SettingsStore& s) { options::setPadButton(s, options::Action::Thermal, PadButton::Y); });
  pressControllerButton(engine, SDL_CONTROLLER_BUTTON_X);
  EXPECT_FALSE(gh->isInfrared);
  pressControllerButton(engine, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_TRUE(gh->isInfrared);
}

TEST_F(HuntWithOptions, ARemappedThermalKeyStartsThermalVision) {
  start([](SettingsStore& s) { options::setKey(s, options::Action::Thermal, Key::G); });
  press(Key::T);
  EXPECT_FALSE(gh->isInfrared);
  press(Key::G);
  EXPECT_TRUE(gh->isInfrared);
}

// The crosshair over a zone: the red sign, and with the option its bracket shape as well.
void crosshairOverAZone(Engine& engine, bool& shapeShown) {
  PlayerShooting* rifle = engine.findObjectOfType<PlayerShooting>();
  ASSERT_NE(rifle, nullptr);
  GameObject* detected = rifle->CrossHairDetected.get();
  ASSERT_NE(detected, nullptr);
  const Transform* cue = detected->transform().find("Shape cue");
  ASSERT_NE(cue, nullptr);
  detected->setActive(true);  // as the aim ray does over a zone
  shapeShown = cue->gameObject().activeInHierarchy();
}

TEST_F(HuntWithOptions, ColourBlindModeGivesTheCrosshairASecondShape) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    Engine fresh;
    GameManager::resetForNewProcess();
    GameManager::Instance().CurrentLevelNumber = 3;
    options::set(fresh.store(), options::kColourBlind, on ? 1 : 0);
    fresh.beginBatch();
    buildPlayScene(fresh, data());
    fresh.endBatch();
    fresh.step();
    gameHandler::_instancee->Objective->transform().find("Play")->gameObject().getComponent<Button>()->click();
    fresh.runFrames(2);
    bool shape = !on;
    crosshairOverAZone(fresh, shape);
    EXPECT_EQ(shape, on);
  }
}

// The crosshair laid on a protected animal's body by the aim ray itself: the animal is set down
// in front of the barrel.
TEST_F(HuntWithOptions, OverAProtectedAnimalTheOptionCrossesOutTheCrosshairInsteadOfOnTarget) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    Engine fresh;
    GameManager::resetForNewProcess();
    GameManager::Instance().CurrentLevelNumber = 3;
    options::set(fresh.store(), options::kColourBlind, on ? 1 : 0);
    fresh.beginBatch();
    buildPlayScene(fresh, data());
    fresh.endBatch();
    fresh.step();
    gameHandler::_instancee->Objective->transform().find("Play")->gameObject().getComponent<Button>()->click();
    fresh.runFrames(2);
    PlayerShooting* rifle = fresh.findObjectOfType<PlayerShooting>();
    Patrol1* cow = fresh.findObjectOfType<Patrol1>();
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(cow, nullptr) << "level 3 has a protected animal";
    const Transform& barrel = rifle->transform();
    cow->transform().setPosition(barrel.position() + barrel.forward() * 15.0f - Vec3(0, 1, 0));
    bool onIt = false;
    for (int i = 0; i < 10 && !onIt; ++i) {
      fresh.step();
      const GameObject* p = rifle->CrossHairProtected.get();
      onIt = p && p->activeInHierarchy();
    }
    ASSERT_TRUE(onIt) << "the aim ray finds the protected animal";
    const GameObject* detected = rifle->CrossHairDetected.get();
    ASSERT_TRUE(detected && detected->activeInHierarchy());
    const Transform* noShoot = detected->transform().find("Protected aim")->find("No-shoot cue");
    const Transform* onTarget = detected->transform().find("Shape cue");
    ASSERT_TRUE(noShoot && onTarget);
    EXPECT_EQ(noShoot->gameObject().activeInHierarchy(), on);
    EXPECT_FALSE(onTarget->gameObject().activeInHierarchy());
  }
}

TEST_F(HuntWithOptions, InvertLookTurnsTheViewTheOtherWay) {
  float pitch[2] = {0, 0};
  for (int invert : {0, 1}) {
    Engine hunt;
    GameManager::resetForNewProcess();
    GameManager::Instance().CurrentLevelNumber = 3;
    options::set(hunt.store(), options::kInvertLook, invert);
    hunt.beginBatch();
    buildPlayScene(hunt, data());
    hunt.endBatch();
    hunt.step();
    gameHandler* h = gameHandler::_instancee.get();
    h->Objective->transform().find("Play")->gameObject().getComponent<Button>()->click();
    hunt.runFrames(2);
    PlayerLook* look = hunt.findObjectOfType<PlayerLook>();
    ASSERT_NE(look, nullptr);
    const float before = look->PlayerXTargetAngle;
    hunt.service<Input>().injectMouseDelta({0, 40});
    hunt.step();
    pitch[invert] = look->PlayerXTargetAngle - before;
  }
  EXPECT_NE(pitch[0], 0.0f);
  EXPECT_FLOAT_EQ(pitch[1], -pitch[0]);
}

// The blood switch as a player uses it: pause, click it, resume, then shoot a deer set down in
// front of the barrel and see whether blood is placed when the bullet arrives. The choice is
// remembered for the next hunt.
struct BloodCase {
  const char* name;
  int saved;  // the store's "Blood" before the hunt, -1 absent
  bool click;
  bool bleeds;
};

class BloodSwitch : public HuntWithOptions, public ::testing::WithParamInterface<BloodCase> {};

int bloodSprays(Engine& e) {
  std::set<const GameObject*> sprays;
  for (ParticleBurst* p : e.findObjectsOfType<ParticleBurst>())
    if (p->gameObject().name() == "Blood") sprays.insert(&p->gameObject());
  return static_cast<int>(sprays.size());
}

TEST_P(BloodSwitch, APauseClickDecidesWhetherAHitBleedsAndIsRemembered) {
  const BloodCase& c = GetParam();
  start([&](SettingsStore& s) {
    if (c.saved >= 0) options::set(s, options::kBlood, c.saved);
    options::set(s, options::kQuickReplay, 1);  // a shorter flight; blood waits for its end
  });
  PlayerShooting* rifle = engine.findObjectOfType<PlayerShooting>();
  ASSERT_NE(rifle, nullptr);
  press(Key::Escape);
  GameObject* panel = gh->PausePanel.get();
  ASSERT_TRUE(panel && panel->activeInHierarchy());
  Transform* node = panel->transform().find("Blood toggle");
  ASSERT_NE(node, nullptr);
  Toggle* toggle = node->gameObject().getComponent<Toggle>();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->isOn(), c.saved != 0) << "the switch shows the saved choice";
  EXPECT_EQ(rifle->BloodOn, c.saved != 0);
  if (c.click) toggle->click();
  EXPECT_EQ(rifle->BloodOn, c.bleeds);
  EXPECT_EQ(options::on(engine.store(), options::kBlood), c.bleeds);
  panel->transform().find("Resume")->gameObject().getComponent<Button>()->click();
  engine.runFrames(30);  // past the rifle's first fire-rate wait

  Patrol* deer = engine.findObjectOfType<Patrol>();
  ASSERT_NE(deer, nullptr) << "level 3 has a target animal";
  // The barrel is turned onto the deer's body zone (the deer walks on; a frame is short).
  const Collider* body = nullptr;
  for (Collider* z : deer->gameObject().getComponentsInChildren<Collider>())
    if (z->gameObject().tag() == "Target") body = z;
  ASSERT_NE(body, nullptr);
  Transform& barrel = rifle->transform();
  barrel.setRotation(lookRotation(body->transform().transformPoint(body->center()) - barrel.position()));
  engine.step();
  ASSERT_TRUE(rifle->Detected) << "the aim lies on the deer";
  press(Key::Space);
  ASSERT_EQ(rifle->HitObjFinal.get(), &deer->gameObject()) << "the shot took the deer";
  int frames = 0;
  for (GameObject* hit = rifle->DamageImg.get(); !(hit && hit->activeSelf()) && frames < 900; ++frames) engine.step();
  ASSERT_LT(frames, 900) << "the bullet arrived";
  // Counted among the active objects: blood is seen on the struck zone, not hidden with the
  // corpse's inner zones that the same ray crossed.
  EXPECT_EQ(bloodSprays(engine), c.bleeds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BloodSwitch,
    ::testing::Values(BloodCase{"OnByDefault", -1, false, true}, BloodCase{"SwitchedOff", -1, true, false},
                      BloodCase{"SavedOffStaysOff", 0, false, false}, BloodCase{"SavedOffSwitchedOn", 0, true, true}),
    [](const ::testing::TestParamInfo<BloodCase>& i) { return std::string(i.param.name); });

// Frames from a shot's flight start to its end at 60 frames a second.
int flightFrames(int quickReplay) {
  Engine e;
  GameManager::resetForNewProcess();
  GameManager::Instance().CurrentLevelNumber = 3;
  options::set(e.store(), options::kQuickReplay, quickReplay);
  e.beginBatch();
  buildPlayScene(e, data());
  e.endBatch();
  e.step();
  CreateBullet* cam = e.findObjectOfType<CreateBullet>();
  if (!cam) return -1;
  cam->FireBullet({0, 5, 0}, {0, 2, 120}, Quat(1, 0, 0, 0));
  int frames = 0;
  while (cam->IsFired && frames < 2000) {
    e.step();
    ++frames;
  }
  return frames;
}

TEST(QuickReplay, TheBulletCameraTakesAThirdOfItsTime) {
  const int full = flightFrames(0);
  const int quick = flightFrames(1);
  ASSERT_GT(full, 0);
  ASSERT_GT(quick, 0);
  EXPECT_GT(full, 6 * 60);  // the full show lasts its seven seconds or so
  EXPECT_NEAR(static_cast<double>(quick), full / 3.0, 3.0);
}

}  // namespace
}  // namespace hunter
