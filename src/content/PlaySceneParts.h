#pragma once
// The pieces the play scene is built from, shared by its builder files: the player rig
// (PlayRig.cpp), the heads-up display and panels (PlayHud.cpp) and the level content
// (PlayLevels.cpp). Only the play scene's builder includes this.
#include "content/PlayScene.h"
#include "platform/camera.h"
#include "platform/ui.h"

namespace hunter {

class BulletCameraFlight;
class GunMotion;
class gameHandler;
class LevelsOnOffMAnager;
class PlayScreenController;
class PlayerShooting;
class WantedLevelController;

namespace play_scene {

constexpr float kEyeHeight = 5.5f;  // the stand's platform (4 m) plus the hunter's eyes
constexpr int kGuns = GunTable::kGuns;

// What one build of the play scene shares between its pieces. The pointers live only while the
// scene is being built, so plain pointers are enough.
struct Build {
  Build(Engine& engine, const GameData& gameData) : e(engine), data(gameData) {}

  Engine& e;
  const GameData& data;
  gameHandler* gh = nullptr;
  PlayScreenController* psc = nullptr;
  PlayerShooting* rifle = nullptr;
  GameObject* hud = nullptr;
  GameObject* player = nullptr;
  GameObject* mainCamera = nullptr;
  GameObject* zoomCamera = nullptr;
  GameObject* aim = nullptr;
  Slider* zoomSlider = nullptr;
  std::vector<GunMotion*> guns;  // the rig's; the HUD gives them the zoom slider
  // The buttons the keys press (DesktopControls); `back` are the panels' way back, in the order
  // Escape tries them.
  struct Buttons {
    Button* fire = nullptr;
    Button* scopedFire = nullptr;
    Button* scope = nullptr;
    Button* unscope = nullptr;
    Button* thermal = nullptr;
    Button* pause = nullptr;
    Button* resume = nullptr;
    std::vector<Button*> back;
  } buttons;
  BulletCameraFlight* bulletCameras[2] = {nullptr, nullptr};  // the rig's; the HUD gives them the aim
  Vec3 overviewAt{0};
  float overviewFacing = 0;

  float ground(float x, float z) const { return data.valley.terrain.heightAt(x, z); }
  Vec3 onGround(Vec2 xz) const { return {xz.x, ground(xz.x, xz.y), xz.y}; }
  Vec3 standPoint(int stand) const {
    const StandData& s = data.content.stands.at(static_cast<size_t>(stand));
    return onGround({s.x, s.z});
  }
};

Camera& addCamera(GameObject& o, int depth, bool enabled);

// The player with the view, the scope, the thermal animal camera and the guns; the player's
// position object with the look limits; the spawn points; the bullet cameras.
void buildRig(Build& s);
// The briefings' wide view of the stand, a child of the briefing panel so it goes with it.
void overviewCamera(Build& s, GameObject& briefing);

// The running mission's display and controls, the briefings, the result and pause panels.
void buildHud(Build& s);
// The player's options: sound captions, the colour-blind-safe crosshair cue, the settings appliers.
void buildPlayerOptions(Build& s);
// The tutorial over the running mission, for a first-time player's first mission only: it hides
// the scope and fire buttons until their steps.
void buildTutorial(Build& s, GameObject& after);
// Types the briefing's objective and reward lines when the briefing first shows.
void typeBriefing(Build& s, Text& objective, Text& reward);

// Every campaign level's and wanted target's content, inactive until the dressing switches one on.
void buildLevels(Build& s, GameObject& levelManager, LevelsOnOffMAnager& dressing, WantedLevelController& wanted);
// The hunting display's hide toggle, a tip about the truck, a windmill on the valley's rim.
void buildSceneProps(Build& s);

// The player's body on the stand (what a predator's bite reaches).
void buildPlayerBody(Build& s);
// Each level's scripted vehicles, started by a per-level cut-scene manager, and the predators' bite.
void buildLevelScenes(Build& s, GameObject& levelManager, LevelsOnOffMAnager& dressing);

// The pickup truck beside the stand, the driving display and the switch between stand and truck.
void buildVehicles(Build& s);

// The previews that open level 1 and levels 5 to 9.
void buildPreviews(Build& s, GameObject& levelManager, LevelsOnOffMAnager& dressing);

}  // namespace play_scene
}  // namespace hunter
