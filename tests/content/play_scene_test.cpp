// The play scene builds for every kind of mission and starts it.
#include <gtest/gtest.h>

#include <memory>

#include "props/destroyAfter.h"
#include "animals/Patrol.h"
#include "app/Bot.h"
#include "content/AnimalPoser.h"
#include "content/AnimalTemplates.h"
#include "content/PlayScene.h"
#include "platform/ui.h"
#include "shooting/CreateBullet.h"
#include "shooting/PlayerShooting.h"
#include <glm/gtc/matrix_transform.hpp>
#include "mission/KillView.h"
#include "mission/PlayScreenController.h"
#include "platform/layers.h"
#include "state/GameLayers.h"
#include "platform/render.h"
#include "mission/gameHandler.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

const GameData& data() { return *testing::sourceGameData(); }

// A fresh process's play scene for campaign `level`, built but not yet run.
void buildLevel(Engine& engine, int level) {
  GameManager::resetForNewProcess();
  GameManager::Instance().CurrentLevelNumber = level;
  engine.beginBatch();
  buildPlayScene(engine, data());
  engine.endBatch();
}

TEST(PlayScene, LevelOneBuildsAndStartsWithItsAnimals) {
  Engine engine;
  buildLevel(engine, 1);
  engine.step();
  gameHandler* gh = gameHandler::_instancee.get();
  ASSERT_NE(gh, nullptr);
  EXPECT_TRUE(engine.service<NavigationWorld>().isBuilt());
  EXPECT_EQ(GameManager::Instance().TotalBullets, data().levels.levels[1].bullets);
  EXPECT_TRUE(gh->Objective->activeSelf());
  gh->PlayGame();
  engine.runFrames(3);
  GameObject* level = engine.find("LevelManager/Level 1");
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->activeInHierarchy());
  // Level 1 opens on a short preview of its surroundings; its own animals come after it.
  EXPECT_TRUE(engine.findObjectsOfType<Patrol>().empty());
  engine.runFor(4.5);
  auto patrols = engine.findObjectsOfType<Patrol>();
  ASSERT_GE(patrols.size(), 1u);
  Vec3 before = patrols.front()->transform().position();
  engine.runFor(3);
  EXPECT_GT(glm::distance(before, patrols.front()->transform().position()), 0.5f);
  EXPECT_FALSE(gh->isComleted);
}

// The scope camera draws the valley but not the hunter's own rifle or the stand around him;
// the open view still shows the rifle.
TEST(PlayScene, ScopeCameraLeavesOutTheRigAndTheStandsRail) {
  Engine engine;
  buildLevel(engine, 2);
  engine.step();
  gameHandler* gh = gameHandler::_instancee.get();
  gh->PlayGame();
  engine.runFrames(2);
  PlayScreenController& psc = *gh->PSC.get();
  auto onPlayerLayer = [](const CameraPass& pass) {
    int n = 0;
    for (const auto* items : {&pass.opaque, &pass.transparent})
      for (const DrawItem& item : *items) n += item.renderer->gameObject().layer() == gameLayers::kPlayer;
    return n;
  };
  auto passOf = [](const FrameDescription& f, const char* tag) -> const CameraPass* {
    for (const CameraPass& p : f.cameras)
      if (p.camera->gameObject().compareTag(tag)) return &p;
    return nullptr;
  };
  const FrameDescription open = describeFrame(engine);
  const CameraPass* main = passOf(open, "MainCamera");
  ASSERT_NE(main, nullptr);
  EXPECT_GT(onPlayerLayer(*main), 0) << "the open view should show the rifle";

  psc.scopeButtonPressed();
  engine.runFrames(2);
  const FrameDescription scoped = describeFrame(engine);
  const CameraPass* scope = passOf(scoped, "ZoomCam");
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(scope->camera->cullingMask & layers::bit(gameLayers::kPlayer), 0u);
  EXPECT_EQ(onPlayerLayer(*scope), 0);
  EXPECT_FALSE(scope->opaque.empty()) << "the scope should still see the valley";
  // The rifle and the rails are on the player's layer, so the mask is what keeps them out.
  GameObject* rifle = engine.find("Player/PlayerCom2/Main Camera/PlayerCom1/Guns/Weapon0");
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(rifle->layer(), gameLayers::kPlayer);
}

// While a bullet camera shows a shot and the kill after it, no part of the running hunt's display
// is drawn and neither the scope nor the thermal button can be pressed; then it all comes back.
// Where the camera rides beside the bullet, the bullet stays in front of its near plane.
// Level 2 hunted by the bot, past its first frame.
struct BotOnLevelTwo {
  Engine engine;
  std::unique_ptr<Bot> bot;
  gameHandler* gh = nullptr;
  PlayScreenController* psc = nullptr;
  GameObject* running = nullptr;  // the running hunt's display
  BotOnLevelTwo() {
    buildLevel(engine, 2);
    bot = std::make_unique<Bot>(engine);
    engine.step();
    gh = gameHandler::_instancee.get();
    psc = gh->PSC.get();
    running = psc->RunningHud.get();
  }
  // Widgets of the running hunt's display drawn in this frame.
  int drawnFromTheRunningHud() {
    int n = 0;
    for (const Component* w : describeFrame(engine).widgets)
      for (const GameObject* o = &w->gameObject(); o; o = o->parentObject()) n += o == running;
    return n;
  }
};

TEST(PlayScene, HudIsHiddenAndTheBulletWholeInEveryFrameOfAFlight) {
  BotOnLevelTwo hunt;
  Engine& engine = hunt.engine;
  gameHandler* gh = hunt.gh;
  PlayScreenController& psc = *hunt.psc;
  GameObject* running = hunt.running;
  ASSERT_NE(running, nullptr);
  auto drawnFromTheRunningHud = [&] { return hunt.drawnFromTheRunningHud(); };
  Transform* controls = running->transform().find("AfterObj")->find("BulletBaseContainer");
  Button* scope = controls->find("Scope")->gameObject().getComponent<Button>();
  Button* thermal = controls->find("Thermal")->gameObject().getComponent<Button>();
  // How far in front of the camera the nearest corner of the bullet's box is.
  auto nearestDepth = [](const Renderer& r, const Camera& camera) {
    const Mat4 m = r.transform().localToWorldMatrix() * glm::translate(Mat4(1), r.localBounds.center) *
                   glm::scale(Mat4(1), r.localBounds.size());
    const Vec3 eye = camera.transform().position(), ahead = camera.transform().forward();
    float nearest = 1e9f;
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
      nearest = std::min(nearest, glm::dot(Vec3(m * Vec4(corner, 1)) - eye, ahead));
    }
    return nearest;
  };
  int flightFrames = 0, bulletFrames = 0;
  bool ended = false;
  for (int frame = 0; frame < 60 * 60 && !ended; ++frame) {
    engine.step();
    if (psc.BulletCamActive) {
      ++flightFrames;
      ASSERT_EQ(drawnFromTheRunningHud(), 0) << "frame " << flightFrames << " of the flight shows the HUD";
      ASSERT_FALSE(scope->isUsable());
      ASSERT_FALSE(thermal->isUsable());
      // The bullet the camera rides beside is never cut by its near plane.
      for (BulletCameraFlight* flight : engine.findObjectsOfType<BulletCameraFlight>()) {
        GameObject* model = flight->Model.get();
        const Camera* camera = flight->BulletCam.get();
        if (!model || !model->activeInHierarchy() || !camera || !camera->enabled()) continue;
        const Renderer* r = model->getComponent<Renderer>();
        // The crawl starts with the camera where the bullet is and passes through it: that is the
        // show, not the near plane; the riding stages keep the camera some 0.38 m away.
        if (r && glm::distance(camera->transform().position(), r->bounds().center) > 0.25f) {
          ++bulletFrames;
          ASSERT_GT(nearestDepth(*r, *camera), camera->nearClipPlane) << "frame " << flightFrames;
        }
      }
    } else if (flightFrames > 0) {
      ended = true;
    }
  }
  ASSERT_TRUE(ended) << "the bot made no shot that a bullet camera showed";
  EXPECT_GT(flightFrames, 60 * 4) << "a flight and its kill view last several seconds";
  EXPECT_GT(bulletFrames, 60) << "the bullet was not seen in flight";
  // A kill that completes the quota leaves the animal's close view on screen, and the HUD waits
  // for it (next test); otherwise the HUD is back with the flight's end.
  EXPECT_EQ(running->activeSelf(), KillView::showing() == 0);
  if (!gh->isComleted) {
    EXPECT_GT(drawnFromTheRunningHud(), 0);
    EXPECT_TRUE(scope->isUsable());
  }
}

// A won mission's last kill hands the screen from the bullet camera to the fallen animal's close
// view, which stays until the result screen: in none of those frames is any part of the running
// hunt's display (crosshair, labels, alert) drawn over it.
TEST(PlayScene, FallenAnimalsCloseViewShowsWithoutTheHudUntilTheResult) {
  BotOnLevelTwo hunt;
  Engine& engine = hunt.engine;
  gameHandler* gh = hunt.gh;
  PlayScreenController& psc = *hunt.psc;
  int viewFramesAfterTheFlight = 0, flightFrames = 0;
  for (int frame = 0; frame < 60 * 90 && !gh->LevelComplete->activeSelf(); ++frame) {
    engine.step();
    flightFrames += psc.BulletCamActive;
    if (KillView::showing() == 0) continue;
    const std::vector<Camera*> cameras = Camera::allCameras();
    ASSERT_FALSE(cameras.empty());
    ASSERT_EQ(cameras.back()->gameObject().name(), "AnimalCamera") << "the close view is drawn on top";
    ASSERT_EQ(hunt.drawnFromTheRunningHud(), 0) << "frame " << frame << " draws the running HUD over the close view";
    ASSERT_FALSE(psc.Aim->activeInHierarchy());
    viewFramesAfterTheFlight += !psc.BulletCamActive;
  }
  ASSERT_TRUE(gh->LevelComplete->activeSelf()) << "the bot did not win level 2";
  EXPECT_GT(flightFrames, 0);
  EXPECT_GT(viewFramesAfterTheFlight, 60 * 5) << "the close view lasts until the result screen";
}

}  // namespace
}  // namespace hunter

namespace hunter {
namespace {

// The first mission of a new player walks through aim, scope and fire; later missions do not, and
// the briefing types its objective line.
TEST(PlayScene, OnlyAFirstTimePlayersFirstMissionHasTheTutorial) {
  const struct {
    const char* name;
    int level;
    int unlocked;
    bool tutorial;
  } cases[] = {{"fresh level 1", 1, 0, true}, {"level 1 again", 1, 4, false}, {"level 2", 2, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager::resetForNewProcess();
    GameManager::Instance().CurrentLevelNumber = c.level;
    Engine engine;
    engine.store().setInt("LevelUnlock", c.unlocked);
    engine.beginBatch();
    buildPlayScene(engine, data());
    engine.endBatch();
    engine.step();
    gameHandler* gh = gameHandler::_instancee.get();
    ASSERT_NE(gh, nullptr);
    Transform* objectiveText = gh->Objective->transform().find("Objective text");
    ASSERT_NE(objectiveText, nullptr);
    const std::string& full = data().levels.levels[static_cast<size_t>(c.level)].objective;
    const std::string& typed = objectiveText->gameObject().getComponent<Text>()->text;
    EXPECT_LT(typed.size(), full.size());  // typing has begun
    EXPECT_EQ(full.rfind(typed, 0), 0u);
    gh->PlayGame();
    engine.runFrames(3);
    Transform* fire = gh->AfterObj->transform().find("BulletBaseContainer/Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->gameObject().activeSelf(), !c.tutorial);
    EXPECT_EQ(gh->AfterObj->transform().find("Tutorial") != nullptr, c.tutorial);
  }
}

// The tutorial's hints never cover a control of the play screen, the ones they name included, at
// any screen shape the game supports (the zoom hint once sat over EXIT SCOPE).
struct HintScreen {
  const char* name;
  int width, height;
};

class TutorialHintLayout : public ::testing::TestWithParam<HintScreen> {};

TEST_P(TutorialHintLayout, HintsStayOnScreenAndClearOfEveryControl) {
  const HintScreen& screen = GetParam();
  GameManager::resetForNewProcess();
  GameManager::Instance().CurrentLevelNumber = 1;
  Engine engine;
  engine.store().setInt("LevelUnlock", 0);
  engine.service<RenderSettings>().setScreenSize(screen.width, screen.height);
  engine.beginBatch();
  buildPlayScene(engine, data());
  engine.endBatch();
  engine.step();
  gameHandler* gh = gameHandler::_instancee.get();
  ASSERT_NE(gh, nullptr);
  gh->PlayGame();
  engine.runFrames(3);
  UiSystem& ui = engine.service<UiSystem>();
  auto overlap = [](const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  // Every control of the hunt, shown now or later (the scope's, the scoped fire, pause, thermal).
  std::vector<const GameObject*> controls;
  for (Button* b : gh->AfterObj->getComponentsInChildren<Button>(true)) controls.push_back(&b->gameObject());
  for (const char* part : {"Aim", "BulletBaseContainer/ZoomSlider"})
    if (Transform* t = gh->AfterObj->transform().find(part)) controls.push_back(&t->gameObject());
  ASSERT_GE(controls.size(), 6u);
  const Vec2 size = engine.service<RenderSettings>().screenSize();
  for (const char* name : {"TapToAim", "Zoom", "Fire"}) {
    SCOPED_TRACE(name);
    Transform* hint = gh->AfterObj->transform().find(std::string("Tutorial/") + name);
    ASSERT_NE(hint, nullptr);
    const PixelRect r = ui.screenRectOf(hint->gameObject());
    EXPECT_GE(r.x, 0.0f);
    EXPECT_GE(r.y, 0.0f);
    EXPECT_LE(r.x + r.width, size.x);
    EXPECT_LE(r.y + r.height, size.y);
    for (const GameObject* c : controls) EXPECT_FALSE(overlap(r, ui.screenRectOf(*c))) << "covers " << c->name();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialHintLayout,
                         ::testing::Values(HintScreen{"s800x600", 800, 600}, HintScreen{"s1280x720", 1280, 720},
                                           HintScreen{"s1920x1080", 1920, 1080}, HintScreen{"s2560x1080", 2560, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each animal of a level is an individual of its own, the same one in every build of the level
// (a replay shows the same animals).
TEST(PlayScene, EveryAnimalOfALevelIsItsOwnIndividualInEveryBuild) {
  auto individuals = [](int level) {
    Engine engine;
    buildLevel(engine, level);
    std::vector<std::pair<std::string, uint32_t>> found;  // species and seed, in spawn order
    // The levels wait inactive until the hunt starts.
    const std::string name = "Level " + std::to_string(level);
    GameObject* l = nullptr;
    for (GameObject* o : engine.allObjects())
      if (o && o->name() == name && o->parentObject() && o->parentObject()->name() == "LevelManager") l = o;
    EXPECT_NE(l, nullptr);
    if (!l) return found;
    for (GameObject* child : l->children())
      if (const AnimalPoser* poser = child->getComponent<AnimalPoser>()) found.push_back({poser->plan->species, poser->plan->seed});
    return found;
  };
  const auto first = individuals(30), again = individuals(30);
  ASSERT_EQ(first.size(), data().content.levels[29].animals.size());
  EXPECT_EQ(first, again);
  for (size_t i = 0; i < first.size(); ++i)
    for (size_t j = i + 1; j < first.size() && j < i + kIndividualsPerSpecies; ++j)
      if (first[i].first == first[j].first) {
        EXPECT_NE(first[i].second, first[j].second) << "two " << first[i].first << "s of level 30 are the same animal";
      }
}

}  // namespace
}  // namespace hunter

namespace hunter {
namespace {

PlayerShooting& rifleOf(Engine& engine) {
  // The rig is inactive until the hunt starts, so the rifle is looked for among all objects.
  for (GameObject* o : engine.allObjects())
    if (PlayerShooting* rifle = o ? o->getComponent<PlayerShooting>() : nullptr) return *rifle;
  throw std::runtime_error("the play scene has no rifle");
}

// Level `level` a second into its hunt, with the rifle in hand.
PlayerShooting& huntUnderWay(Engine& engine, int level) {
  buildLevel(engine, level);
  engine.step();
  gameHandler::_instancee->PlayGame();
  engine.runFor(1);
  return rifleOf(engine);
}

// The sprays drawn this frame that belong to `o` or its children.
int drawnSprays(Engine& engine, const GameObject& o) {
  int n = 0;
  for (const CameraPass& pass : describeFrame(engine).cameras)
    for (const ParticleBurst* b : pass.particles)
      for (const GameObject* p = &b->gameObject(); p; p = p->parentObject()) n += p == &o;
  return n;
}

// A bot's hit sprays blood where the bullet struck, on the animal's zone, once the bullet camera
// has shown the bullet arriving.
TEST(PlaySceneEffects, AHitSpraysBloodWhereTheBulletStruck) {
  Engine engine;
  buildLevel(engine, 2);
  Bot bot(engine);
  engine.step();
  PlayerShooting& rifle = rifleOf(engine);
  ASSERT_TRUE(rifle.BloodOn);
  const ParticleBurst* blood = nullptr;
  for (int frame = 0; frame < 60 * 60 && !blood; ++frame) {
    engine.step();
    for (const ParticleBurst* b : engine.findObjectsOfType<ParticleBurst>())
      if (rifle.obj && b->gameObject().parentObject() == rifle.obj.get()) blood = b;
  }
  ASSERT_NE(blood, nullptr) << "no blood on the struck zone after " << bot.shotsFired() << " shots";
  EXPECT_TRUE(rifle.obj->compareTag("Head") || rifle.obj->compareTag("Target"));
  // On the zone, so it moves with the falling animal: within a hand's breadth of the struck point.
  EXPECT_LT(glm::distance(blood->transform().position(), rifle.shootHit.point), 0.1f);
  EXPECT_FALSE(blood->particles().empty());
  EXPECT_GT(drawnSprays(engine, *rifle.obj), 0);
  // The spray goes once its last drops have faded, so hits do not pile up objects.
  const GameObject* zone = rifle.obj.get();
  const destroyAfter* end = blood->getComponent<destroyAfter>();
  ASSERT_NE(end, nullptr);
  EXPECT_LE(end->destroyTime, 10.0f);
  engine.runFor(end->destroyTime + 0.5);
  for (const ParticleBurst* b : engine.findObjectsOfType<ParticleBurst>()) EXPECT_NE(b->gameObject().parentObject(), zone);
}

// A shot from the open view with the crosshair off any animal flashes at the muzzle of the gun in
// hand, in front of the main camera; the next shot flashes again.
TEST(PlaySceneEffects, AShotFromTheOpenViewFlashesAtTheMuzzle) {
  Engine engine;
  PlayerShooting& rifle = huntUnderWay(engine, 2);
  GameObject* flash = rifle.MuzleFlash.get();
  ASSERT_NE(flash, nullptr);
  const Transform& eye = engine.find("Player/PlayerCom2/Main Camera")->transform();
  const Vec3 ahead = flash->transform().position() - eye.position();
  EXPECT_GT(glm::dot(ahead, eye.forward()), 0.8f) << "the flash is not in front of the view";
  for (int shot = 0; shot < 2; ++shot) {
    ASSERT_FALSE(rifle.Detected);
    rifle.Shoot();
    engine.step();
    EXPECT_TRUE(flash->activeInHierarchy()) << "shot " << shot;
    EXPECT_GT(drawnSprays(engine, *flash), 0) << "shot " << shot;
    engine.runFor(1);
    EXPECT_FALSE(flash->activeInHierarchy());
  }
}

// In the bullet camera a short pale trail streams behind the bullet, though the world's time
// stands still during the flight.
TEST(PlaySceneEffects, TheBulletInFlightLeavesATrailBehindIt) {
  Engine engine;
  buildLevel(engine, 2);
  Bot bot(engine);
  engine.step();
  const ParticleBurst* trail = nullptr;
  for (int frame = 0; frame < 60 * 60 && !trail; ++frame) {
    engine.step();
    for (BulletCameraFlight* flight : engine.findObjectsOfType<BulletCameraFlight>())
      if (GameObject* model = flight->Model.get(); model && model->activeInHierarchy() && engine.time().timeScale() == 0)
        for (const ParticleBurst* b : engine.findObjectsOfType<ParticleBurst>())
          if (b->gameObject().parentObject() == model) trail = b;
  }
  ASSERT_NE(trail, nullptr) << "no bullet with a trail was seen in flight";
  engine.runFrames(10);
  ASSERT_TRUE(trail->gameObject().activeInHierarchy()) << "the flight ended too soon to look at";
  const Transform& bullet = trail->gameObject().parentObject()->transform();
  const auto particles = trail->particles();
  ASSERT_FALSE(particles.empty()) << "the trail stands still with the world";
  float longest = 0;
  for (const ParticleBurst::Particle& p : particles) {
    const float along = glm::dot(p.position - bullet.position(), bullet.forward());
    EXPECT_LT(along, 0.0f) << "a trail particle ahead of the bullet";
    longest = std::max(longest, -along);
  }
  EXPECT_GT(longest, 0.1f);
  EXPECT_LT(longest, 1.0f) << "the trail is meant to be short";
  EXPECT_GT(drawnSprays(engine, trail->gameObject()), 0);
}

// A shot that takes no animal throws dust where its line meets the ground, facing out of it, and
// the dust goes once it has fallen.
TEST(PlaySceneEffects, AMissThrowsDustWhereTheShotStrikesTheGround) {
  Engine engine;
  PlayerShooting& rifle = huntUnderWay(engine, 2);
  auto dustSprays = [&] {
    std::vector<const ParticleBurst*> out;
    for (const ParticleBurst* b : engine.findObjectsOfType<ParticleBurst>())
      if (b->gameObject().name().find("Ground dust") != std::string::npos) out.push_back(b);
    return out;
  };
  EXPECT_TRUE(dustSprays().empty());
  // Down at the valley floor in front of the stand.
  const Vec3 level = glm::normalize(rifle.transform().forward() * Vec3(1, 0, 1));
  rifle.transform().setRotation(lookRotation(glm::normalize(level + Vec3(0, -0.35f, 0))));
  rifle.Shoot();
  engine.step();
  ASSERT_FALSE(rifle.FirstHit) << "the shot was meant to miss";
  const auto sprays = dustSprays();
  ASSERT_EQ(sprays.size(), 1u);
  const Vec3 at = sprays[0]->transform().position();
  const Ray& shot = rifle.shootRay;
  EXPECT_LT(glm::length(glm::cross(at - shot.origin, glm::normalize(shot.direction))), 0.05f) << "off the shot's line";
  EXPECT_GT(glm::dot(at - shot.origin, shot.direction), 1.0f) << "behind the muzzle";
  EXPECT_GT(sprays[0]->transform().forward().y, 0.3f) << "the dust is not thrown up out of the ground";
  EXPECT_FALSE(sprays[0]->particles().empty());
  engine.runFor(2);
  EXPECT_TRUE(dustSprays().empty()) << "spent dust stays in the scene";
}

}  // namespace
}  // namespace hunter

namespace hunter {
namespace {

// The pause panel is read over the valley: its buttons' faces are solid (nothing behind them,
// such as the crosshair or a bright hill, shows through the caption) and lighter than the
// panel's backdrop, so each stands out as a button.
TEST(PlayScene, PausePanelButtonsAreSolidAndStandOutFromTheBackdrop) {
  Engine engine;
  buildLevel(engine, 2);
  engine.step();
  gameHandler* gh = gameHandler::_instancee.get();
  GameObject* panel = gh->PausePanel.get();
  ASSERT_NE(panel, nullptr);
  const Color backdrop = panel->getComponent<UiImage>()->color;
  auto luminance = [](Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
  int buttons = 0;
  for (Button* b : panel->getComponentsInChildren<Button>(true)) {
    SCOPED_TRACE(b->gameObject().name());
    ++buttons;
    const Color face = b->gameObject().getComponent<UiImage>()->color;
    EXPECT_EQ(face.a, 1.0f);
    EXPECT_GT(luminance(face) - luminance(backdrop), 0.12f);
  }
  EXPECT_GE(buttons, 2) << "resume and home";
}

}  // namespace
}  // namespace hunter

namespace hunter {
namespace {

// A charging bear that reaches the stand catches the hunter: the failure shows in that frame,
// and the bear runs off instead of standing at the foot of the stand.
TEST(PlayScene, ChargingBearCatchesTheHunterAtTheStandAndRunsOff) {
  Engine engine;
  buildLevel(engine, 10);
  engine.step();
  gameHandler* gh = gameHandler::_instancee.get();
  gh->PlayGame();
  engine.runFor(3);
  Patrol* bear = nullptr;
  for (Patrol* p : engine.findObjectsOfType<Patrol>())
    if (p->Attacker) bear = p;
  ASSERT_NE(bear, nullptr) << "level 10 has a charging bear";
  GameObject* hunter = engine.findWithTag("Player");
  auto distance = [&] { return glm::distance(hunter->transform().position(), bear->transform().position()); };
  GameManager::Instance().IsFired = true;  // a shot into the air
  int frames = 0;
  while (!bear->hasCaughtPlayer() && frames++ < 60 * 60) engine.step();
  ASSERT_TRUE(bear->hasCaughtPlayer()) << "the bear never reached the stand; it stopped " << distance() << " m away";
  EXPECT_TRUE(gh->LevelFail->activeSelf());
  EXPECT_TRUE(gh->PlayerDied);
  engine.runFor(4);
  EXPECT_GT(distance(), 12.0f) << "after the catch the bear runs off";
}

}  // namespace
}  // namespace hunter
