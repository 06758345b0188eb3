// The consent and splash scene across starts of the game: the first-start choice, the splash and
// the switch to build index 1, withdrawal of advert consent, and the packaged pictures.
#include <gtest/gtest.h>

#include "ads/AdsConsentFirstController.h"
#include "ads/ConsentSettings.h"
#include "ads/AdsTestSupport.h"
#include "content/ConsentScene.h"
#include "content/PromoIcon.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "services/WendamoAds.h"
#include "state/keys.h"

namespace hunter {
namespace {
namespace fs = std::filesystem;
using testing::stepUntil;

// Each test works on two temporary folders of its own, one for the saved store and one for the
// packaged pictures. Calling start() again in the same test is the next start of the game, with
// what the earlier engine saved.
class ConsentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WendamoAds::resetCatalogue();
    fs::create_directories(pack() / "hunter");
    // The two pictures differ in width, 16 for the consent panel and 32 for the splash, so a test
    // can tell from the width which file was loaded.
    testing::writeFile(pack() / "hunter" / AdsConsentFirstController::kConsentImage, testing::pngBytes(16, 9, 10));
    testing::writeFile(pack() / "hunter" / AdsConsentFirstController::kSplashImage, testing::pngBytes(32, 18, 250));
  }
  void TearDown() override { WendamoAds::resetCatalogue(); }

  // One start of the game: scene 0 is the consent scene, scene 1 a plain loader stand-in.
  std::unique_ptr<Engine> start(const std::string& gameId = kGameIdValue) {
    auto engine = testing::startGame(data_.path(), pack());
    auto& scenes = engine->service<SceneManager>();
    scenes.addScene("Splash", [gameId](Engine& e) { buildConsentScene(e, gameId); });
    scenes.addScene("Loader", [](Engine& e) { e.createObject("Loader here"); });
    scenes.loadScene(0);
    // One frame runs before the engine is handed over, because the tests look up the scene's
    // objects as soon as this returns.
    engine->step();
    return engine;
  }
  // As if the player had accepted at an earlier start.
  void acceptedEarlier() { SettingsStore::open(data_.path())->setInt(keys::Consenttttt, 1); }
  // False for an inactive object or one under an inactive parent, and also for one that does not
  // exist.
  static bool active(Engine& e, const char* name) {
    GameObject* o = e.find(std::string("Consent/") + name);
    return o && o->activeInHierarchy();
  }
  static AdsConsentFirstController& controller(Engine& e) { return *e.findObjectOfType<AdsConsentFirstController>(); }
  static int consentAd(Engine& e) { return e.store().getInt(keys::ConsentAd); }
  // Null until a picture is on show: a missing object, a missing or disabled UiImage and an empty
  // sprite all give null. Tests poll it to learn when loading has finished.
  static std::shared_ptr<Sprite> pictureOf(Engine& e, const char* name) {
    GameObject* o = e.find(std::string("Consent/") + name);
    UiImage* image = o ? o->getComponent<UiImage>() : nullptr;
    return image && image->enabled() ? image->sprite : nullptr;
  }

  // The packaged folder sits inside a folder of its own, so a file beside it can stand for what
  // a hostile "GameId" must not reach.
  fs::path pack() const { return outside_.path() / "pack"; }
  testing::TempDir data_{"hunter-consent-data"};
  testing::TempDir outside_{"hunter-consent-assets"};
};

TEST_F(ConsentTest, FirstStartTicksAcceptsAndMovesOnAfterTheSplash) {
  auto engine = start();
  EXPECT_TRUE(active(*engine, "consentad_untickpanel"));
  EXPECT_FALSE(active(*engine, "consenttad_tickpanel"));
  EXPECT_FALSE(active(*engine, "UserSplash"));
  EXPECT_EQ(consentAd(*engine), 0);

  controller(*engine).On_tickbutton();
  EXPECT_TRUE(active(*engine, "consenttad_tickpanel"));
  EXPECT_FALSE(active(*engine, "consentad_untickpanel"));
  ASSERT_TRUE(stepUntil(*engine, [&] { return pictureOf(*engine, "consenttad_tickpanel") != nullptr; }));
  EXPECT_EQ(pictureOf(*engine, "consenttad_tickpanel")->texture()->width(), 16);
  controller(*engine).On_Untickbutton();
  EXPECT_TRUE(active(*engine, "consentad_untickpanel"));
  controller(*engine).On_tickbutton();

  controller(*engine).On_consentokbutton();
  EXPECT_TRUE(active(*engine, "UserSplash"));
  EXPECT_FALSE(active(*engine, "consenttad_tickpanel"));
  EXPECT_EQ(consentAd(*engine), 1);
  EXPECT_EQ(engine->store().getInt(keys::Consenttttt), 1);
  auto& scenes = engine->service<SceneManager>();
  // No frame runs between accepting and this call, so the two runs bracket the switch: scene 0 is
  // still active 5.9 s after accepting, and scene 1 is active at 6.1 s.
  engine->runFor(5.9);
  EXPECT_EQ(scenes.activeSceneIndex(), 0);
  engine->runFor(0.2);
  EXPECT_EQ(scenes.activeSceneIndex(), 1);
  EXPECT_NE(engine->find("Loader here"), nullptr);
}

TEST_F(ConsentTest, UntickedAcceptButtonDoesNothingUntilTheBoxIsTicked) {
  auto engine = start();
  Button* accept = engine->find("Consent/consentad_untickpanel/Controls/Accept")->getComponent<Button>();
  accept->click();
  engine->step();
  EXPECT_EQ(consentAd(*engine), 0);
  EXPECT_TRUE(active(*engine, "consentad_untickpanel"));
  // These clicks go through the Button components and not straight to the controller, so they also
  // cover how the scene connects its buttons.
  engine->find("Consent/consentad_untickpanel/Controls/Tick")->getComponent<Button>()->click();
  engine->find("Consent/consenttad_tickpanel/Controls/Accept")->getComponent<Button>()->click();
  EXPECT_EQ(consentAd(*engine), 1);
  EXPECT_TRUE(active(*engine, "UserSplash"));
}

// The screen asks for the next step only: the tick first, then, with the box ticked, ACCEPT.
TEST_F(ConsentTest, TheHintOnScreenNamesOnlyTheNextStep) {
  auto engine = start();
  // Joins the text of the widgets in the described frame, one per line, so that the two states can
  // be searched for their hints.
  auto shownText = [&] {
    std::string all;
    for (const Component* w : describeFrame(*engine).widgets)
      if (const auto* t = dynamic_cast<const Text*>(w)) all += t->text + "\n";
    return all;
  };
  const std::string unticked = shownText();
  EXPECT_NE(unticked.find("Tick the box"), std::string::npos) << unticked;
  controller(*engine).On_tickbutton();
  ASSERT_TRUE(stepUntil(*engine, [&] { return pictureOf(*engine, "consenttad_tickpanel") != nullptr; }));
  const std::string ticked = shownText();
  EXPECT_EQ(ticked.find("Tick the box"), std::string::npos) << ticked;
  EXPECT_NE(ticked.find("Press ACCEPT"), std::string::npos) << ticked;
}

TEST_F(ConsentTest, SecondStartAfterAcceptingShowsTheSplashAtOnceAndNoConsentPanel) {
  {
    // The inner block closes the first engine before the next one opens the same store, as when
    // the player quits and starts again.
    auto first = start();
    controller(*first).On_tickbutton();
    controller(*first).On_consentokbutton();
  }
  auto engine = start();
  EXPECT_TRUE(active(*engine, "UserSplash"));
  auto& scenes = engine->service<SceneManager>();
  bool panelSeen = false;
  // Both panels are checked in every frame, as one that flashed up briefly would be gone by the
  // end. The 7 s limit ends the loop if the scene does not change.
  while (scenes.activeSceneIndex() == 0 && engine->time().time() < 7) {
    panelSeen = panelSeen || active(*engine, "consentad_untickpanel") || active(*engine, "consenttad_tickpanel");
    engine->step();
  }
  EXPECT_FALSE(panelSeen);
  EXPECT_EQ(scenes.activeSceneIndex(), 1);
  EXPECT_NEAR(engine->time().time(), AdsConsentFirstController::kSplashSeconds, 0.05);
}

TEST_F(ConsentTest, WithdrawnAdConsentStaysWithdrawnAtLaterStarts) {
  {
    auto first = start();
    controller(*first).On_tickbutton();
    controller(*first).On_consentokbutton();
    EXPECT_EQ(consentAd(*first), 1);
    // Clears the advert consent but leaves the record that the player accepted, which is why the
    // later starts go to the splash and not to the panel.
    controller(*first).On_withdraw();
    EXPECT_EQ(consentAd(*first), 0);
  }
  for (int restart = 0; restart < 2; ++restart) {
    auto engine = start();
    EXPECT_TRUE(active(*engine, "UserSplash"));
    // Running past the splash into scene 1 shows that the automatic path does not grant consent
    // again. The message counts from 2 because the block above was start 1.
    engine->runFor(6.5);
    EXPECT_EQ(engine->service<SceneManager>().activeSceneIndex(), 1);
    EXPECT_EQ(consentAd(*engine), 0) << "start " << restart + 2;
  }
  auto engine = start();
  controller(*engine).On_consentokMainbutton();
  EXPECT_EQ(consentAd(*engine), 1);
}

TEST_F(ConsentTest, SettingsPanelWithdrawsAllowsAndBringsTheChoiceBack) {
  {
    auto first = start();
    controller(*first).On_tickbutton();
    controller(*first).On_consentokbutton();
  }
  auto engine = start();
  engine->beginBatch();
  // The menu is built beside the consent scene in the same engine, so the settings panel and the
  // consent screen act on one store.
  GameObject& menu = engine->createObject("Menu");
  menu.addComponent<Canvas>();
  GameObject& panel = buildConsentSettingsPanel(*engine, menu, {0.5f, 0.5f}, {0, 0});
  engine->endBatch();
  auto& settings = *panel.getComponent<ConsentSettings>();
  GameObject& openButton = *engine->find("Menu/AdConsentButton");
  openButton.getComponent<Button>()->click();
  EXPECT_TRUE(panel.activeSelf());
  // The open panel covers the button that opened it.
  auto& ui = engine->service<UiSystem>();
  EXPECT_NE(ui.selectableAt(ui.screenRectOf(openButton).center()), openButton.getComponent<Button>());
  engine->find("Menu/AdConsentPanel/Withdraw")->getComponent<Button>()->click();
  engine->step();
  EXPECT_EQ(consentAd(*engine), 0);
  EXPECT_EQ(settings.stateLabel->text, "Personalised ads: withdrawn");
  engine->find("Menu/AdConsentPanel/Allow")->getComponent<Button>()->click();
  engine->step();
  EXPECT_EQ(settings.stateLabel->text, "Personalised ads: allowed");
  // Allow has just granted the consent again, so it is withdrawn once more to give the check for 0
  // below its starting point.
  settings.On_withdraw();

  settings.ShowConsentScreen();
  engine->step();
  EXPECT_TRUE(active(*engine, "consentad_untickpanel"));
  EXPECT_FALSE(active(*engine, "UserSplash"));
  EXPECT_EQ(consentAd(*engine), 0) << "nothing changes until the player accepts";
  controller(*engine).On_tickbutton();
  controller(*engine).On_consentokbutton();
  EXPECT_EQ(consentAd(*engine), 1);
}

TEST_F(ConsentTest, PicturesComeFromTheGameIdFolder) {
  // Must come before start(), so that the scene finds the acceptance in the store and goes
  // straight to the splash.
  acceptedEarlier();
  auto engine = start();
  engine->step();
  const std::string splash = controller(*engine).imagePath2;
  EXPECT_EQ(splash, "file://" + fs::absolute(pack()).string() + "/hunter/UserSplash.jpg");
  ASSERT_TRUE(stepUntil(*engine, [&] { return pictureOf(*engine, "UserSplash") != nullptr; }));
  const auto sprite = pictureOf(*engine, "UserSplash");
  EXPECT_EQ(sprite->texture()->width(), 32);
  EXPECT_EQ(sprite->pivot(), Vec2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 128);
}

TEST_F(ConsentTest, EmptyGameIdLooksInTheAssetsFolderItself) {
  // Eight pixels wide, against 32 for the picture in the hunter folder, so the width read below
  // proves that the top folder was used.
  testing::writeFile(pack() / AdsConsentFirstController::kSplashImage, testing::pngBytes(8, 8));
  acceptedEarlier();
  auto engine = start("");
  engine->step();
  EXPECT_EQ(controller(*engine).imagePath2, "file://" + fs::absolute(pack()).string() + "/UserSplash.jpg");
  ASSERT_TRUE(stepUntil(*engine, [&] { return pictureOf(*engine, "UserSplash") != nullptr; }));
  EXPECT_EQ(pictureOf(*engine, "UserSplash")->texture()->width(), 8);
}

struct MissingPictureCase {
  const char* name;
  std::string gameId;
  std::string splashBytes;  // empty: no file
};

class ConsentPictureFaultTest : public ConsentTest, public ::testing::WithParamInterface<MissingPictureCase> {};

TEST_P(ConsentPictureFaultTest, LogsFileNotFoundAndKeepsThePicture) {
  const MissingPictureCase& c = GetParam();
  // The good splash is removed in every case, so the cases that name a folder outside the assets
  // have no valid picture to fall back on.
  fs::remove(pack() / "hunter" / AdsConsentFirstController::kSplashImage);
  if (!c.splashBytes.empty()) testing::writeFile(pack() / "hunter" / "UserSplash.jpg", c.splashBytes);
  // A picture the folder name must not reach.
  testing::writeFile(outside_.path() / "UserSplash.jpg", testing::pngBytes(4, 4));
  // Capturing starts before the engine does, so a message from its first frame is not missed.
  LogCapture log;
  auto engine = start(c.gameId);
  ASSERT_TRUE(stepUntil(*engine, [&] { return log.contains("filenotfound"); }));
  // Ten more frames give a wrongly accepted picture time to appear before the null check.
  engine->runFrames(10);
  EXPECT_EQ(pictureOf(*engine, "UserSplash"), nullptr);
  EXPECT_TRUE(active(*engine, "consentad_untickpanel")) << "the screen goes on";
}

// Both outside cases point at the extra picture written by the test: from pack, "../" climbs once
// to the folder around it, and "hunter/../../" goes down one and up two, ending in the same place.
// That picture is a valid 4 x 4 PNG, so it would load if the path were followed. Each name becomes
// the suffix of its test, so the names must differ from one another.
INSTANTIATE_TEST_SUITE_P(
    Faults, ConsentPictureFaultTest,
    ::testing::Values(MissingPictureCase{"MissingFile", "hunter/", ""},
                      MissingPictureCase{"NotAPicture", "hunter/", "<html>not found</html>"},
                      MissingPictureCase{"FolderOutsideTheAssets", "../", ""},
                      MissingPictureCase{"FolderOutsideTheAssetsDeeper", "hunter/../../", ""}),
    [](const ::testing::TestParamInfo<MissingPictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hunter
