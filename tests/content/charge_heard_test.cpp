// A charging animal heard in a real hunt: level 10's bear charges at the first shot, and its
// gallop is heard from then on, from its side of the view, louder as it comes; at the stand it
// roars from the same side, and once it has caught the hunter the gallop stops.
#include <gtest/gtest.h>

#include "animals/Patrol.h"
#include "content/PlayScene.h"
#include "mission/gameHandler.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "state/GameManager.h"
#include "fixtures/GameDataFixture.h"

namespace hunter {
namespace {

const GameData& data() { return *testing::sourceGameData(); }

TEST(ChargeHeard, TheBearsGallopComesFromItsSideGrowsAndStopsAtTheCatch) {
  GameManager::resetForNewProcess();
  GameManager::Instance().CurrentLevelNumber = 10;
  Engine engine;
  engine.beginBatch();
  buildPlayScene(engine, data());
  engine.endBatch();
  engine.step();
  gameHandler::_instancee->Objective->transform().find("Play")->gameObject().getComponent<Button>()->click();
  engine.runFrames(30);

  Patrol* bear = nullptr;
  for (Patrol* p : engine.findObjectsOfType<Patrol>())
    if (p->Attacker) bear = p;
  ASSERT_NE(bear, nullptr) << "level 10 has a charging bear";
  AudioSource* gallop = bear->getComponent<AudioSource>();
  ASSERT_NE(gallop, nullptr);
  const AudioListener* ears = engine.findObjectOfType<AudioListener>();
  ASSERT_NE(ears, nullptr);
  NullAudioBackend* heard = engine.service<AudioSystem>().nullBackend();
  ASSERT_NE(heard, nullptr);
  const std::string name = bear->gameObject().name();
  engine.runFrames(30);
  EXPECT_FALSE(gallop->isPlaying()) << "silent until the shot";

  Input& input = engine.service<Input>();
  input.injectKey(Key::Space, true);
  input.injectKey(Key::Space, false);
  engine.runFrames(5);
  ASSERT_TRUE(bear->charging());
  ASSERT_TRUE(gallop->isPlaying()) << "the charge is heard at once";

  // Every half second of the charge: the pan leans to the bear's side of the view, and the
  // gallop is never quieter than half a second before (it only comes closer).
  float lastVolume = 0;
  int samples = 0;
  for (int frame = 0; frame < 60 * 40 && bear->charging(); ++frame) {
    engine.step();
    if (frame % 30 != 0 || !bear->charging()) continue;
    const AudioSpatial* where = heard->spatialOf(name);
    ASSERT_NE(where, nullptr);
    const Vec3 to = bear->transform().position() - ears->transform().position();
    const float side = glm::dot(glm::normalize(to), ears->transform().right());
    if (std::abs(side) > 0.1f) {
      EXPECT_EQ(where->pan > 0, side > 0) << "side " << side << " pan " << where->pan;
    }
    EXPECT_GE(gallop->volume, lastVolume - 1e-4f);
    lastVolume = gallop->volume;
    ++samples;
  }
  EXPECT_GT(samples, 4) << "the charge lasted a few seconds";
  ASSERT_TRUE(bear->hasCaughtPlayer()) << "the bear reached the stand";
  EXPECT_GT(lastVolume, 0.5f) << "loud at the stand";
  bool roared = false;
  for (const AudioPlayRecord& r : heard->playedLog()) roared = roared || r.clip == "roar";
  EXPECT_TRUE(roared);
  engine.runFrames(10);
  EXPECT_FALSE(gallop->isPlaying()) << "no gallop once the hunter is caught";
}

}  // namespace
}  // namespace hunter
