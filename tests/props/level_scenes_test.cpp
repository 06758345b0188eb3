// The levels' own scenes in the real play scene: the courier's briefcase sets its receiver
// running, traffic crosses and goes, and a charging predator bites the hunter on the stand.
#include <gtest/gtest.h>

#include <algorithm>

#include "animals/Patrol.h"
#include "content/MissionLaunch.h"
#include "mission/LevelEvents.h"
#include "mission/gameHandler.h"
#include "platform/audio.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "props/collRex.h"
#include "props/giveBriefcae.h"
#include "props/move.h"
#include "props/moveCar.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

std::shared_ptr<const GameData> gameData() {
  return testing::sourceGameData();
}

class LevelScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    CustomAnalytics::clearRecordedEvents();
  }
  gameHandler& hunt(int level) {
    launchMission(engine, gameData(), MissionRequest{.level = level, .wanted = 0, .gun = std::nullopt});
    engine.runFrames(3);
    gameHandler* gh = gameHandler::_instancee.get();
    EXPECT_NE(gh, nullptr);
    gh->PlayGame();
    engine.runFrames(2);
    return *gh;
  }
  const VehicleData& vehicleOf(int level) const { return gameData()->content.levels[static_cast<size_t>(level - 1)].vehicles.at(0); }

  Engine engine;
};

TEST_F(LevelScenes, TheCouriersBriefcaseSetsItsReceiverRunning) {
  hunt(12);
  const VehicleData& v = vehicleOf(12);
  ASSERT_EQ(v.kind, VehicleKind::Courier);
  // Nothing drives before the scene's time.
  engine.runFor(v.after - 1);
  EXPECT_TRUE(engine.findObjectsOfType<moveCar>().empty());
  engine.runFor(2);
  auto vans = engine.findObjectsOfType<moveCar>();
  ASSERT_EQ(vans.size(), 1u);
  GameObject& van = vans.front()->gameObject();
  EXPECT_TRUE(van.compareTag("reciverBomb"));
  giveBriefcae* hand = engine.findObjectOfType<giveBriefcae>();
  ASSERT_NE(hand, nullptr);
  Patrol* receiver = hand->Reciver->getComponent<Patrol>();
  ASSERT_NE(receiver, nullptr);
  EXPECT_TRUE(receiver->idle);
  EXPECT_FALSE(receiver->RunnerFormStart);
  const Vec3 waiting = receiver->transform().position();

  // The van reaches the receiver: the case changes hands and the receiver runs off.
  for (int f = 0; f < 60 * 60 && !receiver->RunnerFormStart; ++f) engine.step();
  ASSERT_TRUE(receiver->RunnerFormStart) << "the van never reached its receiver";
  EXPECT_FALSE(hand->thisbriefcase->activeSelf());
  EXPECT_TRUE(hand->reciverBriefcase->activeSelf());
  EXPECT_TRUE(hand->ReciverArrow->activeSelf());
  EXPECT_LT(glm::distance(van.transform().position(), waiting), 8.0f);
  engine.runFor(5);
  EXPECT_GT(glm::distance(receiver->transform().position(), waiting), 4.0f) << "the receiver stays put";
  // The hand-over volume stays where the case was handed over.
  EXPECT_LT(glm::distance(hand->transform().position(), waiting), 0.5f);
}

struct TrafficCase {
  const char* name;
  int level;
  bool stops;  // moveCar; otherwise move
};

void PrintTo(const TrafficCase& c, std::ostream* os) { *os << c.name; }

class Traffic : public LevelScenes, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(Traffic, CrossesAtItsSpeedAndStopsWithTheMissionOnlyWhenMadeTo) {
  const TrafficCase& c = GetParam();
  gameHandler& gh = hunt(c.level);
  const VehicleData& v = vehicleOf(c.level);
  // Levels with a preview start their scene when the preview ends.
  Behaviour* script = nullptr;
  for (int f = 0; f < 60 * 40 && !script; ++f) {
    engine.step();
    script = c.stops ? static_cast<Behaviour*>(engine.findObjectOfType<moveCar>())
                     : static_cast<Behaviour*>(engine.findObjectOfType<move>());
  }
  ASSERT_NE(script, nullptr);
  EXPECT_GE(engine.time().time(), v.after);
  GameObject& vehicle = script->gameObject();
  ObjectRef ref = &vehicle;
  const Vec3 a = vehicle.transform().position();
  engine.runFor(1);
  EXPECT_NEAR(glm::distance(Vec2(vehicle.transform().position().x, vehicle.transform().position().z), Vec2(a.x, a.z)), v.speed, 0.3f);

  GameManager::Instance().DeerDied = 10;  // the quota is met
  engine.runFrames(2);
  ASSERT_TRUE(gh.isComleted);
  const Vec3 b = vehicle.transform().position();
  engine.runFor(1);
  EXPECT_EQ(glm::distance(vehicle.transform().position(), b) < 0.01f, c.stops);
  // Rolling on, the traffic is gone once it has covered its way.
  if (!c.stops) {
    engine.runFor(200);
    EXPECT_FALSE(ref) << "the traffic never leaves";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Traffic,
                         ::testing::Values(TrafficCase{"TractorOnLevel3RollsOn", 3, false},
                                           TrafficCase{"LorryOnLevel8Stops", 8, true}),
                         [](const ::testing::TestParamInfo<TrafficCase>& info) { return std::string(info.param.name); });

TEST_F(LevelScenes, AChargingPredatorBitesTheHunterAndTheMissionFails) {
  gameHandler& gh = hunt(10);
  collRex* jaws = engine.findObjectOfType<collRex>();
  ASSERT_NE(jaws, nullptr) << "level 10's charger has no bite";
  Animator* predator = jaws->getComponentInParent<Animator>();
  Animator* hunter = engine.find("Player")->getComponent<Animator>();
  ASSERT_NE(predator, nullptr);
  ASSERT_NE(hunter, nullptr);
  GameManager::Instance().IsFired = true;  // the shot that sets the charger off
  bool bitten = false, attacked = false;
  for (int f = 0; f < 60 * 90 && !bitten; ++f) {
    engine.step();
    bitten = hunter->currentState() == "Dead";
    for (const std::string& t : predator->triggersFiredThisFrame()) attacked |= t == "Attack";
  }
  ASSERT_TRUE(bitten) << "the charger never reached the stand";
  EXPECT_TRUE(attacked || predator->getTrigger("Attack"));
  // The hunter falls: the view tips over towards the deck.
  GameObject* view = engine.find("Player/PlayerCom2");
  ASSERT_NE(view, nullptr);
  const Vec3 upright = view->transform().up();
  engine.runFor(1);
  EXPECT_LT(glm::dot(view->transform().up(), upright), 0.5f) << "the view did not fall";
  engine.runFor(3);
  EXPECT_TRUE(gh.isComleted);
  EXPECT_TRUE(gh.LevelFail->activeSelf());
  // The catch at the stand and the jaws reaching the hunter's body are one death: one death
  // sound, one failure.
  NullAudioBackend* audio = engine.service<AudioSystem>().nullBackend();
  ASSERT_NE(audio, nullptr);
  const auto deathSounds = std::ranges::count_if(audio->playedLog(), [](const AudioPlayRecord& r) { return r.source == "PlayerDiee"; });
  EXPECT_EQ(deathSounds, 1) << "the hunter's death was heard more than once (or never)";
  const std::string failure = levelEvents::missionEventName("F_", false);
  const auto failures = std::ranges::count_if(CustomAnalytics::recordedEvents(), [&](const AnalyticsEvent& ev) { return ev.name == failure; });
  EXPECT_EQ(failures, 1) << "the mission's failure was not decided exactly once";
}

}  // namespace
}  // namespace hunter
