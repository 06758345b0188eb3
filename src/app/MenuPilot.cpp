/*
 * Steers the menus with injected touches: the input feeder calls frame(), which looks at the
 * active scene and the panels showing and presses at most one widget. On the menus nothing records
 * which screen comes next, so a press that had no effect is made again at the next look. The
 * scene-load listener opens a mission's record, onPlayScene() closes it as an Attempt, and
 * advance() then picks the target that onMenu() heads for.
 */
#include "app/MenuPilot.h"

#include "ads/AdsConsentFirstController.h"

#include "state/MissionNumbers.h"
#include "menus/GameMainMenu.h"
#include "menus/levelSelectionSInglePage.h"
#include "mission/gameHandler.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "state/GameManager.h"

namespace hunter {
namespace {

constexpr int kTapFinger = 5;  // apart from the Bot's drag and tap fingers
constexpr int kResultViewFrames = 60;  // how long the result panel is read before pressing on
constexpr int kSettleFrames = 3;       // after a press, before looking again

// An empty reference counts as not shown, and so does a panel that is switched on under a parent
// that is off.
bool shown(const ObjectRef& o) {
  const GameObject* g = o.get();
  return g && g->activeInHierarchy();
}

// Gives null when the parent or the named child is not there; tap() takes null as nothing to
// press, so callers pass the result straight on.
const GameObject* child(const ObjectRef& parent, const char* name) {
  const GameObject* p = parent.get();
  const Transform* t = p ? p->transform().find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

MenuPilot::MenuPilot(Engine& engine, int wantedTargets, uint64_t seed)
    : engine_(engine), bot_(engine), wantedTargets_(wantedTargets), seed_(seed) {
  // Both callbacks capture this, so the pilot must stay at one address and take them back in its
  // destructor.
  feeder_ = engine.service<Input>().addFeeder([this](int64_t f, Input& in) { frame(f, in); });
  sceneListener_ = engine.service<SceneManager>().addSceneLoadedListener([this](const std::string& name, int) {
    if (name == "DemoScene") missionStarted();
    entryPicked_ = false;
  });
}

MenuPilot::~MenuPilot() {
  if (Input* in = engine_.findService<Input>()) in->removeFeeder(feeder_);
  if (SceneManager* s = engine_.findService<SceneManager>()) s->removeSceneLoadedListener(sceneListener_);
}

// Sends just the touch-down and returns whether it did; the next frame() call sends the release at
// the same tapAt_. With kSettleFrames at 3, a press in call N is released in N+1, calls N+2 to N+4
// wait, and N+5 looks at the screen again.
bool MenuPilot::tap(Input& input, const GameObject* widget) {
  if (!widget || !widget->activeInHierarchy()) return false;
  tapAt_ = engine_.service<UiSystem>().screenRectOf(*widget).center();
  input.injectTouch(kTapFinger, TouchPhase::Began, tapAt_);
  tapDown_ = true;
  waitFrames_ = kSettleFrames;
  return true;
}

void MenuPilot::missionStarted() {
  // Campaign levels take indices from 0 and wanted targets follow after them, so no two missions
  // share a seed: with seed 100, level 3 gets 102. The attempt number is not part of it, so a
  // retry starts from the same seed.
  const int index = level_ == missions::kWantedMode ? missions::kCampaignLevels + wanted_ : level_ - 1;
  engine_.random().seed(seed_ + static_cast<uint64_t>(index));
  inMission_ = true;
  missionStartFrame_ = engine_.time().frameCount();
  missionStartTime_ = engine_.time().time();
  coinsBefore_ = GameManager::Instance().GetCoins();
  // -1 means no result panel has been seen yet; won_ needs no reset because it is read only once
  // this is set.
  shownAt_ = -1;
  failText_.clear();
}

void MenuPilot::frame(int64_t frameNumber, Input& input) {
  frame_ = frameNumber;
  // The release comes before the finished_ check because the last press of a run is made with
  // finished_ already set, and its finger must still be lifted.
  if (tapDown_) {
    input.injectTouch(kTapFinger, TouchPhase::Ended, tapAt_);
    tapDown_ = false;
    return;
  }
  if (finished_ || waitFrames_-- > 0) return;
  if (engine_.service<SceneManager>().activeSceneName() == "DemoScene")
    onPlayScene(input);
  else if (engine_.findObjectOfType<GameMainMenu>())
    onMenu(input);
  else if (auto* consent = engine_.findObjectOfType<AdsConsentFirstController>())
    onConsent(input, *consent);
}

// The first-start consent screen: tick the box, then accept, as a person does.
void MenuPilot::onConsent(Input& input, AdsConsentFirstController& consent) {
  if (shown(consent.consentad_untickpanel)) {
    tap(input, child(consent.consentad_untickpanel, "Controls/Tick"));
  } else if (shown(consent.consenttad_tickpanel)) {
    tap(input, child(consent.consenttad_tickpanel, "Controls/Accept"));
  }
}

void MenuPilot::onMenu(Input& input) {
  GameMainMenu* menu = engine_.findObjectOfType<GameMainMenu>();
  // While a switch is pending the old menu can still be found, and a press on it would be wasted.
  if (engine_.service<SceneManager>().switchPending()) return;
  if (shown(menu->GunSelectionPanel)) {
    tap(input, child(menu->GunSelectionPanel, "play"));
    return;
  }
  if (shown(menu->MainMenuPanle)) {
    tap(input, child(menu->MainMenuPanle, "Play"));
    return;
  }
  if (!shown(menu->LevelSelectionPanel)) return;
  auto* page = engine_.findObjectOfType<levelSelectionSInglePage>();
  if (!page || shown(page->LoadAsynScreen)) return;  // on its way to the mission
  const bool wanted = level_ == missions::kWantedMode;
  // The tab is pressed only when the page shows the other mode; the entry is looked for on a later
  // call, once the right list is up.
  if (wanted != shown(page->WantedModePannel)) {
    GameObject& pageObject = page->gameObject();
    const Transform* tab = pageObject.transform().find(wanted ? "WantedTab" : "CampaignTab");
    tap(input, tab ? &tab->gameObject() : nullptr);
    return;
  }
  std::vector<ObjectRef>& entries = wanted ? page->LevelWanted : page->Level;
  std::vector<ObjectRef>& hovers = wanted ? page->hoverWanted : page->hover;
  const int index = wanted ? wanted_ : level_ - 1;
  // A target beyond the page's list ends the run, since there is no entry to press.
  if (index < 0 || index >= static_cast<int>(entries.size())) {
    finished_ = true;
    return;
  }
  // The entry is pressed even when the page already offers it, as a person checks their pick.
  if (!entryPicked_ || !shown(hovers[static_cast<size_t>(index)])) {
    // This stays false when the entry is inactive and could not be tapped, so the pilot tries
    // again instead of going on to Play. Play needs both a press made during this visit and the
    // entry's hover showing.
    entryPicked_ = tap(input, entries[static_cast<size_t>(index)].get());
    return;
  }
  tap(input, (wanted ? page->PlayBtnWanted : page->PlayBtn).get());
}

void MenuPilot::onPlayScene(Input& input) {
  gameHandler* gh = gameHandler::_instancee.get();
  // inMission_ drops once the attempt is recorded, which keeps a panel that is still up from being
  // recorded twice.
  if (!gh || !inMission_) return;
  const bool complete = shown(gh->LevelComplete), failed = shown(gh->LevelFail);
  // The first frame with a panel up fixes the outcome; if both are up, it counts as a win.
  if (shownAt_ < 0 && (complete || failed)) {
    shownAt_ = frame_;
    won_ = complete;
  }
  // The failure's cause is written by the controller's next frame, after whoever showed the panel.
  if (shownAt_ >= 0 && !won_ && gh->FailText) failText_ = gh->FailText->text;
  // A panel first seen in frame 500 is acted on in frame 560, which also leaves time for the
  // failure text to arrive.
  if (shownAt_ < 0 || frame_ - shownAt_ < kResultViewFrames) return;

  GameManager& gm = GameManager::Instance();
  Attempt a;
  a.level = level_;
  a.wanted = wanted_;
  a.attempt = attempt_;
  MissionResult& r = a.result;
  r.decided = true;
  r.success = won_;
  r.failText = failText_;
  r.kills = gm.killSum();
  r.quota = gm.TotalDeerToKill;
  r.shots = gm.BulletsCounter;
  r.budget = gm.TotalBullets;
  r.coinsPaid = gm.GetCoins() - coinsBefore_;
  r.gameSeconds = engine_.time().time() - missionStartTime_;
  r.frames = static_cast<long>(engine_.time().frameCount() - missionStartFrame_);
  attempts_.push_back(a);
  inMission_ = false;
  // Must follow the recording, which reads the old target, and come before the stop test, which
  // reads the finished_ it may set.
  advance(won_);
  // stopAfter counts attempts, so retries of one level use it up too.
  const bool stop = finished_ || (stopAfter > 0 && static_cast<int>(attempts_.size()) >= stopAfter);
  if (stop) finished_ = true;
  // A won mission goes on with Next; a lost one, or the end, goes Home.
  const ObjectRef& panel = won_ ? gh->LevelComplete : gh->LevelFail;
  tap(input, child(panel, won_ && !stop ? "Next" : "Home"));
}

void MenuPilot::advance(bool won) {
  // With maxAttempts at 3, losses on tries 1 and 2 repeat the mission and a loss on try 3 falls
  // through to the choices below.
  if (!won && attempt_ < maxAttempts) {
    ++attempt_;
    return;
  }
  attempt_ = 1;
  const bool campaign = level_ != missions::kWantedMode;
  if (campaign && won && level_ < missions::kCampaignLevels) {
    ++level_;
    return;
  }
  if (campaign) {
    // The campaign is done, or stuck on a level it cannot win: on to the wanted targets.
    if (!won) logWarning("MenuPilot: level " + std::to_string(level_) + " was lost " + std::to_string(maxAttempts) +
                         " times; the levels after it stay locked");
    level_ = missions::kWantedMode;
    wanted_ = 0;
    return;
  }
  // With 5 wanted targets the indices run 0 to 4, and winning index 4 ends the run. A target lost
  // on its last try ends it as well.
  if (!won || wanted_ + 1 >= wantedTargets_) {
    finished_ = true;
    return;
  }
  ++wanted_;
}

}  // namespace hunter
