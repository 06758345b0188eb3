// Level selection: the two lists' refresh from the unlock counts, picks, the start of a mission,
// the list scrollers, the two-page selection and the lock-overlay row.
#include <gtest/gtest.h>

#include "menus/UnclokingLevels.h"
#include "menus/levelSelection.h"
#include "menus/levelSelectionSInglePage.h"
#include "menus/scrollLevels.h"
#include "menus/scrollLevelsWanted.h"
#include "mission/PlayerPositionHandler.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scenes.h"
#include "scenes/AsynLoadingScreen.h"
#include "scenes/LoadingManager.h"
#include "services/CustomAnalytics.h"
#include "state/GameManager.h"
#include "state/keys.h"

namespace hunter {
namespace {

// Entry i of a list stands for number i + 1, so the last campaign index is 29 and the last wanted
// index is 24.
constexpr int kCampaign = 30;
constexpr int kWanted = 25;

// Parallel vectors: the same index in each refers to the same list entry, so they must be filled
// together and in the same order.
struct ListObjects {
  std::vector<ObjectRef> locks, hovers, entries;
  std::vector<Ref<Text>> status;
};

// A test seeds the store and GameManager, then calls build() and show() in that order. The page
// reads both when it is shown, so values set later need a further refresh or a direct call to the
// page.
class LevelPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    CustomAnalytics::clearRecordedEvents();
    // This pointer is static, so it is cleared here rather than left referring to an object of an
    // earlier test's engine.
    LoadingManager::instance = nullptr;
    scenes().addScene("mainMenu", [](Engine&) {});
    // The root object marks that the play scene has really been built; the launch test waits for
    // it.
    scenes().addScene("DemoScene", [](Engine& e) { e.createObject("PlaySceneRoot"); });
  }
  SceneManager& scenes() { return engine.service<SceneManager>(); }

  ListObjects makeList(GameObject& parent, const std::string& prefix, int count) {
    ListObjects l;
    for (int i = 0; i < count; ++i) {
      GameObject& entry = engine.createObject(prefix + std::to_string(i + 1), &parent);
      // These six parts must be created before the lock, hover and status objects, because the
      // completed mark is found as child 5 of the entry. That part starts hidden, so a visible
      // mark was set by the page. Adding a child ahead of them would shift the index.
      for (int c = 0; c < 6; ++c) engine.createObject("part" + std::to_string(c), &entry).setActive(c != 5);
      l.entries.push_back(&entry);
      l.locks.push_back(&engine.createObject("lock", &entry));
      l.hovers.push_back(&engine.createObject("hover", &entry));
      l.status.push_back(&engine.createObject("status", &entry).addComponent<Text>("Locked"));
    }
    return l;
  }

  // The page, built inactive; show() activates it.
  void build() {
    engine.beginBatch();
    pageObject = &engine.createObject("LevelPage");
    // The page goes inactive before its component is added, so the refresh on activation finds all
    // the lists, buttons and panels assigned.
    pageObject->setActive(false);
    page = &pageObject->addComponent<levelSelectionSInglePage>();
    GameObject& campaignList = engine.createObject("Campaign", pageObject);
    GameObject& wantedList = engine.createObject("Wanted", pageObject);
    campaign = makeList(campaignList, "Level ", kCampaign);
    wanted = makeList(wantedList, "Target ", kWanted);
    page->LockImages = campaign.locks;
    page->LevelStatus = campaign.status;
    page->hover = campaign.hovers;
    page->Level = campaign.entries;
    page->LockImageswanted = wanted.locks;
    page->LevelStatuswanted = wanted.status;
    page->hoverWanted = wanted.hovers;
    page->LevelWanted = wanted.entries;
    page->CampaignModePannel = &campaignList;
    page->WantedModePannel = &wantedList;
    page->PlayBtn = &engine.createObject("Play", pageObject);
    page->PlayBtnWanted = &engine.createObject("PlayWanted", pageObject);
    // The loading panel has no parent here, so its visibility does not depend on the page's. It
    // starts hidden, and a test can see whether a launch turned it on.
    GameObject& loading = engine.createObject("Loading");
    loading.setActive(false);
    loading.addComponent<LoadingManager>();
    page->LoadAsynScreen = &loading;
    engine.endBatch();
  }
  // Activation runs the refresh, and the step lets anything due on the first frame finish before
  // the checks.
  void show() {
    pageObject->setActive(true);
    engine.step();
  }
  static bool mark(const ObjectRef& entry) { return entry->transform().getChild(5)->gameObject().activeSelf(); }

  Engine engine;
  GameObject* pageObject = nullptr;
  levelSelectionSInglePage* page = nullptr;
  ListObjects campaign, wanted;
};

// What a list shows: entries before `newest` read COMPLETED with a mark, `newest` (0-based) is
// highlighted, entries up to `lastOpen` are unlocked.
void expectList(const ListObjects& l, int completed, int highlighted, int open) {
  // completed and open are counts, while highlighted is a 0-based index. With 6, 6 and 7, entries
  // 0 to 5 read COMPLETED, entry 6 reads Unlocked and carries the highlight, and entries from 7 on
  // read Locked with their lock showing.
  for (int i = 0; i < static_cast<int>(l.locks.size()); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const auto idx = static_cast<size_t>(i);
    EXPECT_EQ(l.locks[idx]->activeSelf(), i >= open);
    EXPECT_EQ(l.hovers[idx]->activeSelf(), i == highlighted);
    EXPECT_EQ(l.entries[idx]->transform().getChild(5)->gameObject().activeSelf(), i < completed);
    // Completed is tested first because a completed entry is also below open and would otherwise
    // be expected to read Unlocked.
    const char* expected = i < completed ? "COMPLETED" : i < open ? "Unlocked" : "Locked";
    EXPECT_EQ(l.status[idx]->text, expected);
  }
}

// The stored campaign value is the 1-based number of the newest open level: 7 means six levels
// completed, index 6 highlighted and level 7 current. Compare WantedCase, which counts
// differently.
struct CampaignCase {
  const char* name;
  int unlock;          // stored "LevelUnlock"
  int completed;       // entries reading COMPLETED
  int highlighted;     // 0-based
  int open;            // entries unlocked
  int currentLevel;    // GameManager::CurrentLevelNumber after the refresh
};

class CampaignRefresh : public LevelPageTest, public ::testing::WithParamInterface<CampaignCase> {};

TEST_P(CampaignRefresh, LocksStatusHighlightMarksAndCurrentLevel) {
  const CampaignCase& c = GetParam();
  // The value goes into the store before show(), since the refresh reads it there.
  engine.store().setInt(keys::LevelUnlock, c.unlock);
  build();
  show();
  expectList(campaign, c.completed, c.highlighted, c.open);
  EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, c.currentLevel);
  // A fresh store is raised from 0 to 1 by the refresh. A value of 31 is kept as it is, even
  // though the list can open only 30 entries.
  EXPECT_EQ(engine.store().getInt(keys::LevelUnlock), std::max(c.unlock, 1));
  EXPECT_TRUE(page->CampaignModePannel->activeSelf());
  EXPECT_FALSE(page->WantedModePannel->activeSelf());
}

// The name of each row becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Unlock, CampaignRefresh,
                         ::testing::Values(CampaignCase{"fresh_store", 0, 0, 0, 1, 1},
                                           CampaignCase{"level_1", 1, 0, 0, 1, 1},
                                           CampaignCase{"level_7", 7, 6, 6, 7, 7},
                                           // Level 30 won: every entry done, the last one picked.
                                           CampaignCase{"all_won", 31, 30, 29, 30, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stored wanted value counts finished targets: 3 means three are completed, the fourth is
// open, and the current target is index 3. An empty store therefore already has its first target
// open with no value written.
struct WantedCase {
  const char* name;
  int unlock;  // stored "WantedLevelUnlock"
  int completed;
  int highlighted;
  int open;
  int currentWanted;
};

class WantedRefresh : public LevelPageTest, public ::testing::WithParamInterface<WantedCase> {};

TEST_P(WantedRefresh, LocksStatusHighlightMarksAndCurrentTarget) {
  const WantedCase& c = GetParam();
  engine.store().setInt(keys::WantedLevelUnlock, c.unlock);
  // This flag, set before the page is shown, decides which of the two lists opens and is refreshed
  // as current.
  GameManager::Instance().Wanted = true;
  build();
  show();
  expectList(wanted, c.completed, c.highlighted, c.open);
  // In wanted mode the campaign number is 0, and the current target is held as a 0-based index.
  EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 0);
  EXPECT_EQ(GameManager::Instance().CurrentWantedLevelNumber, c.currentWanted);
  EXPECT_TRUE(page->WantedModePannel->activeSelf());
  EXPECT_FALSE(page->CampaignModePannel->activeSelf());
}

// With all 25 targets finished, the count would point at index 25, past the end of the list. The
// highlight and the current target stay at 24 and the number of open entries stays at 25.
INSTANTIATE_TEST_SUITE_P(Unlock, WantedRefresh,
                         ::testing::Values(WantedCase{"fresh_store", 0, 0, 0, 1, 0},
                                           WantedCase{"target_4", 3, 3, 3, 4, 3},
                                           WantedCase{"all_won", 25, 25, 24, 25, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelPageTest, PickingAnEntryRecordsItAndShowsPlayOnlyWhenUnlocked) {
  // With these values campaign levels 1 to 5 are open, and so are targets 1 to 3, since a wanted
  // count of 2 also opens the target after the finished ones.
  engine.store().setInt(keys::LevelUnlock, 5);
  engine.store().setInt(keys::WantedLevelUnlock, 2);
  build();
  show();
  // The argument is the 1-based level number, so level 7 highlights index 6. A locked level is
  // still recorded as the current one; only its Play button is withheld.
  page->LevelSelect(7);
  EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 7);
  EXPECT_FALSE(page->PlayBtn->activeSelf());
  for (int i = 0; i < kCampaign; ++i) EXPECT_EQ(campaign.hovers[static_cast<size_t>(i)]->activeSelf(), i == 6);
  page->LevelSelect(4);
  EXPECT_TRUE(page->PlayBtn->activeSelf());

  // The argument is 1-based but the stored target is 0-based: 3 becomes index 2, which the count
  // of 2 allows, while 4 becomes index 3 and hides Play.
  page->WantedLevelSelect(3);
  EXPECT_EQ(GameManager::Instance().CurrentWantedLevelNumber, 2);
  EXPECT_TRUE(page->PlayBtnWanted->activeSelf());
  page->WantedLevelSelect(4);
  EXPECT_FALSE(page->PlayBtnWanted->activeSelf());
  const auto& events = CustomAnalytics::recordedEvents();
  // Each of the four picks sends one event, including those of locked entries.
  ASSERT_EQ(events.size(), 4u);
  // The third field joins the prefix, the event name and the value with underscores. The name
  // already ends in one, hence the double underscore before 7.
  EXPECT_EQ(events[0], (AnalyticsEvent{"Select_M_1_L_", "7", "level_started_Select_M_1_L__7"}));
  EXPECT_EQ(events[2].name, "Select_M_2_L_");
  // The event carries the number passed in, 3, and not the 0-based index 2 that GameManager holds.
  EXPECT_EQ(events[2].value, "3");
}

TEST_F(LevelPageTest, TheModeTabsSwitchTheListAndTheCurrentMission) {
  engine.store().setInt(keys::LevelUnlock, 4);
  engine.store().setInt(keys::WantedLevelUnlock, 1);
  build();
  show();
  page->ShowWantedMode();
  EXPECT_TRUE(GameManager::Instance().Wanted);
  EXPECT_TRUE(page->WantedModePannel->activeSelf());
  EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 0);
  // Switching tabs refreshes the current mission from the store, so the wanted count of 1 gives
  // index 1.
  EXPECT_EQ(GameManager::Instance().CurrentWantedLevelNumber, 1);
  EXPECT_FALSE(PlayerPositionHandler::Wanted);  // only a launch sets the play scene's flag
  // Going to the wanted tab set the campaign number to 0. Coming back has to derive it again from
  // the stored unlock value of 4.
  page->ShowCampaignMode();
  EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 4);
}

TEST_F(LevelPageTest, NextStartsTheMissionInThePlaySceneBehindTheLoadingPanel) {
  const struct {
    bool wanted;
    const char* mode;
  } cases[] = {{false, "1"}, {true, "2"}};
  // Both passes share one engine, so the manager, the recorded events and the store are cleared
  // each time, and build() makes a new page that the page pointer then refers to.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    GameManager::resetForNewProcess();
    CustomAnalytics::clearRecordedEvents();
    engine.store().deleteAll();
    // Set before build() and show(), because the page picks its list from this flag when it
    // appears.
    GameManager::Instance().Wanted = c.wanted;
    build();
    show();
    page->Next();
    EXPECT_TRUE(page->LoadAsynScreen->activeSelf());
    // Two flags share this name: GameManager's follows the menu tab, and the play scene's own is
    // set by the launch. After Next they must agree.
    EXPECT_EQ(PlayerPositionHandler::Wanted, c.wanted);
    EXPECT_EQ(GameManager::Instance().Wanted, c.wanted);
    EXPECT_EQ(engine.store().getInt(keys::Tutorial), c.wanted ? 1 : 0);
    // Only the last event is compared, so events sent earlier on the way to the launch do not
    // matter here.
    EXPECT_EQ(CustomAnalytics::recordedEvents().back(), (AnalyticsEvent{"Mode_Selected_", c.mode,
                                                                         std::string("level_started_Mode_Selected__") + c.mode}));
    for (int i = 0; i < 40 && !engine.find("PlaySceneRoot"); ++i) engine.step();
    EXPECT_EQ(scenes().activeSceneName(), "DemoScene");
  }
}

TEST_F(LevelPageTest, NextWithNoSuchLevelKeepsThePageUsable) {
  build();
  show();
  // Written after show(), because the refresh would replace it with the level from the store. 31
  // is one past the end of the campaign.
  GameManager::Instance().CurrentLevelNumber = 31;
  page->Next();
  // Enough frames are run for a wrongly started load to show. Still finding the page means that
  // the scene was not replaced.
  engine.runFrames(20);
  EXPECT_FALSE(page->LoadAsynScreen->activeSelf());
  EXPECT_NE(engine.find("LevelPage"), nullptr);
}

TEST(ScrollLevels, TheFirstBandHoldingTheCountFiresItsTrigger) {
  // The counts sit at the edges of the bands. In the campaign, 7 and 21 fire nothing, 8 and 14
  // share a trigger, and 15 starts the next one. The trigger names are labels and not exact
  // limits: a wanted count of 7 fires nothing although "6-15" would seem to include it.
  const struct {
    bool wanted;
    int count;
    const char* trigger;  // null: none
  } cases[] = {{false, 7, nullptr}, {false, 8, "8-14"}, {false, 14, "8-14"}, {false, 15, "15-17"},
               {false, 20, "18-20"}, {false, 21, nullptr}, {true, 7, nullptr},  {true, 8, "6-15"},
               {true, 16, "15-22"},  {true, 25, "25"},     {true, 26, nullptr}};
  const char* all[] = {"8-14", "15-17", "18-20", "6-15", "15-22", "25"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wanted ? "wanted " : "campaign ") + std::to_string(c.count));
    // A new engine for each case keeps stored counts and fired triggers from reaching the next
    // one.
    Engine engine;
    engine.store().setInt(c.wanted ? keys::WantedLevelUnlock : keys::LevelUnlock, c.count);
    engine.beginBatch();
    GameObject& list = engine.createObject("List");
    list.setActive(false);
    Animator& anim = list.addComponent<Animator>();
    anim.addState("Start");
    // The animator starts disabled, so finding it enabled later proves that showing the list
    // turned it on.
    anim.setEnabled(false);
    if (c.wanted)
      list.addComponent<scrollLevelsWanted>().ScrollRectAnim = &anim;
    else
      list.addComponent<scrollLevels>().ScrollRectAnimcAMPAIGN = &anim;
    engine.endBatch();
    list.setActive(true);
    EXPECT_TRUE(anim.enabled());
    // All six names are checked, so an extra trigger fails the test as well as a missing one. The
    // null test comes first because a null expected trigger cannot be compared with a string.
    for (const char* t : all) EXPECT_EQ(anim.getTrigger(t), c.trigger && std::string(t) == c.trigger) << t;
  }
}

TEST(ScrollLevels, TheClipsEndHandsTheListBackOnce) {
  Engine engine;
  GameObject& list = engine.createObject("List");
  Animator& anim = list.addComponent<Animator>();
  anim.addState("Start");
  scrollLevels& s = list.addComponent<scrollLevels>();
  s.ScrollRectAnimcAMPAIGN = &anim;
  // The list was active while its animator reference was being set. Hiding and showing it again
  // gives the component a proper showing with the reference in place.
  list.setActive(false);
  list.setActive(true);
  s.OFFaNIMATOR1();
  EXPECT_FALSE(anim.enabled());
  // Enabled by hand, so that a second call which wrongly switched it off again would be noticed.
  anim.setEnabled(true);
  s.OFFaNIMATOR1();  // later calls do nothing until the next showing
  EXPECT_TRUE(anim.enabled());
}

// Builds an inactive two-page selection with ten locks and three play scenes. Each scene creates
// an object named after itself, so a test can tell which one was loaded. Turning root on is what
// makes the selection read the current level and the unlock count.
class TwoPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::resetForNewProcess();
    scenes().addScene("Menu", [](Engine&) {});
    for (const char* name : {"Hills", "Lake", "Forest"})
      scenes().addScene(name, [name](Engine& e) { e.createObject(std::string("Scene ") + name); });
    engine.beginBatch();
    root = &engine.createObject("Pages");
    root->setActive(false);
    sel = &root->addComponent<levelSelection>();
    // The loop goes over the addresses of the two members, so assigning through page fills page1
    // and page2 themselves.
    for (GameObject** page : {&page1, &page2}) {
      *page = &engine.createObject(page == &page1 ? "Page1" : "Page2", root);
      Animator& a = (*page)->addComponent<Animator>();
      a.addState("Hidden");
      a.addState("Shown");
    }
    sel->LevelPanel1 = page1;
    sel->LevelPanel2 = page2;
    sel->NextButton = &engine.createObject("NextBtn", root).addComponent<Button>();
    sel->PreviousButton = &engine.createObject("PrevBtn", root).addComponent<Button>();
    for (int i = 0; i < 10; ++i) sel->LockImages.push_back(&engine.createObject("lock", root));
    GameObject& loading = engine.createObject("AsynLoading");
    loading.setActive(false);
    AsynLoadingScreen& screen = loading.addComponent<AsynLoadingScreen>();
    screen.GamePlaySceneName1 = "Hills";
    screen.GamePlaySceneName2 = "Lake";
    screen.GamePlaySceneName3 = "Forest";
    sel->LoadAsynScreen = &loading;
    engine.endBatch();
  }
  SceneManager& scenes() { return engine.service<SceneManager>(); }
  Engine engine;
  GameObject* root = nullptr;
  GameObject *page1 = nullptr, *page2 = nullptr;
  levelSelection* sel = nullptr;
};

TEST_F(TwoPageTest, OpensOnThePageOfTheCurrentLevelWithLocksFromTheUnlockCount) {
  const struct {
    int level;
    // Levels 5 and 6 lie on either side of the page break.
    bool secondPage;
  } cases[] = {{5, false}, {6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    GameManager::Instance().CurrentLevelNumber = c.level;
    root->setActive(false);
    // No frame runs inside this loop, so a trigger set for level 5 could still be pending when
    // level 6 is checked. Both are cleared while the root is inactive, before the next activation
    // sets one.
    page1->getComponent<Animator>()->resetTrigger("ShowLevelPanel");
    page2->getComponent<Animator>()->resetTrigger("ShowLevelPanel");
    root->setActive(true);
    EXPECT_EQ(page2->getComponent<Animator>()->getTrigger("ShowLevelPanel"), c.secondPage);
    EXPECT_EQ(page1->getComponent<Animator>()->getTrigger("ShowLevelPanel"), !c.secondPage);
    // Only the button that leads to the other page can be used.
    EXPECT_EQ(sel->NextButton->interactable, !c.secondPage);
    EXPECT_EQ(sel->PreviousButton->interactable, c.secondPage);
  }
  EXPECT_EQ(engine.store().getInt(keys::LevelUnlock), 1);  // a fresh store opens level 1
  // Lock i belongs to level i + 1, so an unlock count of 1 hides lock 0 and leaves lock 1 showing.
  EXPECT_FALSE(sel->LockImages[0]->activeSelf());
  EXPECT_TRUE(sel->LockImages[1]->activeSelf());
}

TEST_F(TwoPageTest, LevelTwoLoadsTheSecondPlaySceneAndLaterLevelsLoadNothing) {
  root->setActive(true);
  // Level 9 has no play scene of its own here. It is tried first and given 20 frames, so a load it
  // started by mistake would be seen before level 2 starts the real one.
  sel->LevelSelect(9);
  engine.runFrames(20);
  EXPECT_FALSE(sel->LoadAsynScreen->activeSelf());
  sel->LevelSelect(2);
  EXPECT_TRUE(engine.find("AsynLoading") != nullptr);
  // Steps until the scene's object exists, with a limit of 40 frames so that a load which never
  // ends fails the check below and does not hang the suite.
  for (int i = 0; i < 40 && !engine.find("Scene Lake"); ++i) engine.step();
  EXPECT_EQ(scenes().activeSceneName(), "Lake");
}

TEST(UnclokingLevels, OnlyTheFirstEntryOpensOnAFreshStore) {
  Engine engine;
  engine.beginBatch();
  GameObject& row = engine.createObject("Row");
  auto& u = row.addComponent<UnclokingLevels>();
  for (int i = 0; i < 4; ++i) {
    GameObject& lock = engine.createObject("lock", &row);
    // Locks start hidden, so the three that are visible at the end were shown by the component.
    lock.setActive(false);
    u.LockedObjects.push_back(&lock);
  }
  u.LockedDialouge = &engine.createObject("Dialogue", &row);
  engine.endBatch();
  engine.step();
  EXPECT_EQ(engine.store().getInt(keys::UnLockedMPlayer), 1);
  // The empty store is raised to 1, and the component holds the same count: entry 0 is open and
  // entries 1 to 3 stay locked.
  EXPECT_EQ(u.UnLockedLev, 1);
  EXPECT_FALSE(u.LockedObjects[0]->activeSelf());
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(u.LockedObjects[static_cast<size_t>(i)]->activeSelf());
  EXPECT_FALSE(u.LockedDialouge->activeSelf());
}

}  // namespace
}  // namespace hunter
