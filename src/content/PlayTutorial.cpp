// The play scene's guidance: the first-time player's tutorial over the running mission, and the
// typewriter that types the objective and reward lines of the campaign briefing.
#include "content/GameSounds.h"
#include "content/PlaySceneParts.h"
#include "content/UiBuild.h"
#include "menus/TUTORIALCONTROLLER.h"
#include "menus/TypeWriterEffects.h"
#include "platform/audio.h"
#include "state/GameManager.h"

namespace hunter::play_scene {
namespace {

GameObject& hint(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 at, const std::string& text) {
  GameObject& o = ui::node(e, name, parent, anchor, at, {480, 64});
  UiImage& bg = o.addComponent<UiImage>();
  bg.color = Color{0.05f, 0.08f, 0.05f, 0.8f};
  bg.raycastTarget = false;  // a press anywhere, the hint too, goes on to the game
  ui::label(e, "Text", o, ui::kCentre, {0, 0}, {460, 60}, text, 26, Color{1, 0.9f, 0.5f, 1}).bold = true;
  o.setActive(false);
  return o;
}

// The first mission of a new player: level 1 while nothing beyond it is open.
bool firstTimePlayer(const GameManager& gm) { return gm.CurrentLevelNumber == 1 && gm.GetLevelUnlock() <= 1; }

}  // namespace

void buildTutorial(Build& s, GameObject& after) {
  if (!firstTimePlayer(GameManager::Instance())) return;
  Engine& e = s.e;
  GameObject& root = e.createObject("Tutorial", &after);
  root.addComponent<UiRect>().stretch();
  auto& t = root.addComponent<TUTORIALCONTROLLER>();
  // Only a press moves the tutorial on, and aiming with a mouse takes none: the first hint says so.
  t.TapToAim = &hint(e, root, "TapToAim", ui::kCentre, {0, 140}, "Aim with the mouse, then click");
  // The scope's and the fire hints stand above the corner's controls (EXIT SCOPE over SCOPE, FIRE
  // beside them), so they never hide the control they name nor the next one, and right-aligned
  // with FIRE, so they stay off the middle of the scope's view at every screen shape.
  t.Zoom = &hint(e, root, "Zoom", ui::kBottomRight, {-40, 220}, "Open the scope to zoom in");
  t.Fire = &hint(e, root, "Fire", ui::kBottomRight, {-40, 220}, "Press FIRE to shoot");
  // The controls come one by one with their hints.
  if (s.buttons.scope) {
    t.ZoomBtn = &s.buttons.scope->gameObject();
    s.buttons.scope->gameObject().setActive(false);
  }
  if (s.buttons.fire) {
    t.FireBtn = &s.buttons.fire->gameObject();
    s.buttons.fire->gameObject().setActive(false);
  }
}

void typeBriefing(Build& s, Text& objective, Text& reward) {
  auto& writer = objective.gameObject().addComponent<TypeWriterEffects>();
  writer.LevelObjectiveText = &objective;
  writer.LevelRewardText = &reward;
  // The same lines the briefing shows, for every mission number.
  for (const LevelEntry& l : s.data.levels.levels) {
    writer.LevelsDescription.push_back(l.objective);
    writer.Levelsreward.push_back(l.reward);
  }
  writer.letterPause = 0.03f;  // a briefing's sentence in about two seconds
  auto& clicks = objective.gameObject().addComponent<AudioSource>();
  clicks.playOnAwake = false;
  clicks.volume = 0.35f;
  writer.efxSource = &clicks;
  writer.typeSound1 = gameSounds().keyClick;
  writer.typeSound2 = gameSounds().keyClick2;
}

}  // namespace hunter::play_scene
