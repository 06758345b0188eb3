// The player's options in the play scene: the sound captions just below the crosshair, the
// colour-blind-safe shape on the crosshair over a zone (a crossed-out one over a protected
// animal's), the blood switch on the pause panel, and the appliers of the saved sound, quality
// and text size choices.
#include "content/PlaySceneParts.h"
#include "content/SettingsPanel.h"
#include "content/UiBuild.h"
#include "mission/gameHandler.h"
#include "scenes/ColourBlindCue.h"
#include "scenes/OptionToggle.h"
#include "scenes/SoundCaptions.h"
#include "shooting/PlayerShooting.h"

namespace hunter::play_scene {
namespace {

// Blood on or off, on the pause panel where the hunt stops to change it: the switch tells the
// rifle at once and is remembered for the next missions.
void buildBloodSwitch(Build& s) {
  GameObject* panel = s.gh->PausePanel.get();
  if (!panel) return;
  Engine& e = s.e;
  ui::label(e, "Blood caption", *panel, ui::kCentre, {-25, 115}, {160, 36}, "Blood", 24);
  GameObject& node = ui::node(e, "Blood toggle", *panel, ui::kCentre, {55, 115}, {30, 30});
  Toggle& toggle = node.addComponent<Toggle>();
  auto& saved = node.addComponent<OptionToggle>();
  saved.option = options::kBlood;
  toggle.onValueChanged.addOperationListener(&saved, "Apply");
  Ref<PlayerShooting> rifle = s.rifle;
  toggle.onValueChanged.addListener([rifle](bool on) {
    if (PlayerShooting* r = rifle.get()) r->BloodOnOff(on);
  });
}

}  // namespace

void buildPlayerOptions(Build& s) {
  Engine& e = s.e;
  auto& captions = s.hud->addComponent<SoundCaptions>();
  Text& label = ui::label(e, "Sound caption", *s.hud, ui::kCentre, {0, -70}, {760, 40}, "", 26, Color{1, 0.92f, 0.55f, 1});
  label.bold = true;
  captions.Label = &label;
  captions.View = s.mainCamera;

  // Over a zone the crosshair turns red; the colour-blind-safe option adds corner brackets and a
  // word, which need no colour to be read.
  if (GameObject* detected = s.rifle->CrossHairDetected.get()) {
    GameObject& cue = ui::node(e, "Shape cue", *detected, ui::kCentre, {0, 0}, {90, 90});
    ui::label(e, "Brackets", cue, ui::kCentre, {0, 0}, {90, 90}, "[      ]", 48, colors::white).bold = true;
    ui::label(e, "Word", cue, ui::kCentre, {0, -52}, {160, 24}, "ON TARGET", 16, colors::white).bold = true;
    cue.setActive(false);
    // Over a protected animal's zone the crosshair is just as red: the option crosses it out and
    // says so instead, so a must-not-shoot animal is never told by colour alone.
    GameObject& protectedAim = ui::node(e, "Protected aim", *detected, ui::kCentre, {0, 0}, {90, 90});
    GameObject& noShoot = ui::node(e, "No-shoot cue", protectedAim, ui::kCentre, {0, 0}, {90, 90});
    ui::label(e, "Cross", noShoot, ui::kCentre, {0, 0}, {90, 90}, "X", 72, colors::white).bold = true;
    ui::label(e, "Word", noShoot, ui::kCentre, {0, -52}, {200, 24}, "DO NOT SHOOT", 16, colors::white).bold = true;
    noShoot.setActive(false);
    protectedAim.setActive(false);
    protectedAim.addComponent<ColourBlindCue>().cue = &noShoot;
    s.rifle->CrossHairProtected = &protectedAim;
    auto& targetCue = detected->addComponent<ColourBlindCue>();
    targetCue.cue = &cue;
    targetCue.hiddenWhile = &protectedAim;
  }
  buildBloodSwitch(s);
  buildSettingsAppliers(e);
}

}  // namespace hunter::play_scene
