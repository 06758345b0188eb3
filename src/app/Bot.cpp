/*
 * Hooks a callback into the input system that takes one path per frame: finish last frame's tap,
 * else press a shown Play button, else hunt. Hunting scores the visible zones, drags the view
 * towards the best one and taps fire once the barrel's ray meets a live target. Dragging and
 * tapping use separate fingers, and both go through one function, so injecting and recording stay
 * in step. Finger positions, the chosen zone and the last shot time carry over between frames.
 */
#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animals/MoveBetweenPoints.h"
#include "animals/Patrol.h"
#include "animals/Patrol1.h"
#include "mission/PlayScreenController.h"
#include "mission/gameHandler.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "shooting/PlayerLook.h"
#include "shooting/PlayerShooting.h"

namespace hunter {
namespace {

constexpr int kDragFinger = 1;
constexpr int kTapFinger = 2;
constexpr float kMaxDragPixels = 45;     // per frame: a quick but human flick
constexpr float kTouchTurnRate = 30;     // degrees per pixel-second, as the look control turns
const Vec2 kDragStart{820, 430};         // open sky in the HUD: no widget there

bool isZoneTag(const std::string& tag) { return tag == "Head" || tag == "Target"; }

Patrol* liveTargetOf(GameObject& zone) {
  Patrol* p = zone.getComponentInParent<Patrol>();
  return p && !p->Dead && p->enabled() ? p : nullptr;
}

bool isProtected(GameObject& o) {
  return o.getComponentInParent<Patrol1>() != nullptr || o.getComponentInParent<MoveBetweenPoints>() != nullptr;
}

// Brings an angle to the nearest equivalent within half a turn, so 350 becomes -10 and the view
// turns the short way round.
float wrap180(float a) { return std::remainder(a, 360.0f); }

}  // namespace

Bot::Bot(Engine& engine) : engine_(engine) {
  feeder_ = engine.service<Input>().addFeeder([this](int64_t f, Input& in) { frame(f, in); });
}

Bot::~Bot() {
  // The feeder captured this object, so it must be unhooked before the bot goes; the engine must
  // still exist here, though its input service may not.
  if (Input* in = engine_.findService<Input>()) in->removeFeeder(feeder_);
}

void Bot::touch(Input& input, int finger, TouchPhase phase, Vec2 at) {
  input.injectTouch(finger, phase, at);
  if (!record_) return;
  // Indexed by the phase's numeric value, so the order must match TouchPhase.
  static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
  char line[96];
  std::snprintf(line, sizeof line, "frame %lld touch %d %s %.3f %.3f\n", static_cast<long long>(frame_), finger,
                kPhases[static_cast<int>(phase)], at.x, at.y);
  *record_ += line;
}

void Bot::press(Input& input, const GameObject& widget) {
  PixelRect r = engine_.service<UiSystem>().screenRectOf(widget);
  clickAt_ = r.center();
  clickFinger_ = kTapFinger;
  touch(input, kTapFinger, TouchPhase::Began, clickAt_);
}

void Bot::releaseDrag(Input& input) {
  if (!dragging_) return;
  touch(input, kDragFinger, TouchPhase::Ended, dragAt_);
  dragging_ = false;
}

bool Bot::pressPlayIfShown(Input& input) {
  gameHandler* gh = gameHandler::_instancee.get();
  if (!gh || gameHandler::ObjDone) return false;
  for (GameObject* screen : {gh->Objective.get(), gh->WantedMenu.get()}) {
    if (!screen || !screen->activeInHierarchy()) continue;
    if (Transform* play = screen->transform().find("Play")) {
      press(input, play->gameObject());
      return true;
    }
  }
  return false;
}

void Bot::frame(int64_t frameNumber, Input& input) {
  frame_ = frameNumber;
  // A tap spans two frames, and the second does nothing but lift the finger where it went down.
  if (clickFinger_) {  // finish last frame's tap
    touch(input, clickFinger_, TouchPhase::Ended, clickAt_);
    clickFinger_ = 0;
    return;
  }
  if (pressPlayIfShown(input)) return;
  hunt(input);
}

void Bot::hunt(Input& input) {
  gameHandler* gh = gameHandler::_instancee.get();
  PlayScreenController* psc = gh ? gh->PSC.get() : nullptr;
  GameObject* barrelObject = engine_.findWithTag("WeaponBarrel");
  PlayerShooting* rifle = barrelObject ? barrelObject->getComponent<PlayerShooting>() : nullptr;
  GameObject* viewObject = engine_.findWithTag("MainCamera");
  PlayerLook* look = viewObject ? viewObject->getComponent<PlayerLook>() : nullptr;
  // Each exit before aiming lifts the drag finger, so no touch stays held while there is nothing
  // to hunt.
  if (!gh || !psc || !rifle || !look || gh->isComleted) {
    releaseDrag(input);
    return;
  }
  // Wait while the bullet camera shows a shot or the game is paused.
  if (!psc->IsGameStarted || psc->BulletCamActive || engine_.time().timeScale() == 0.0f) {
    releaseDrag(input);
    return;
  }
  PhysicsWorld& physics = engine_.service<PhysicsWorld>();
  const Vec3 eye = viewObject->transform().position();

  // Pick a target: a live target animal's head or body that the eye can see; chargers first.
  auto visible = [&](Collider& zone) {
    RaycastHit hit;
    Vec3 centre = zone.transform().position();
    // The first thing the ray meets must be this very zone, so one hidden behind scenery or
    // another animal does not count.
    if (!physics.raycast(eye, glm::normalize(centre - eye), hit, 10000, layers::kDefaultRaycastMask)) return false;
    return hit.collider && &hit.collider->gameObject() == &zone.gameObject();
  };
  Collider* best = nullptr;
  float bestScore = 1e30f;
  for (Collider* c : engine_.findObjectsOfType<Collider>()) {
    GameObject& o = c->gameObject();
    if (!c->enabled() || !isZoneTag(o.tag())) continue;
    Patrol* animal = liveTargetOf(o);
    if (!animal || !visible(*c)) continue;
    float d = glm::distance(eye, o.transform().position());
    // Lowest score wins: a head at 53 beats a body at 50, which scores 54, while an attacker's
    // body at 200 scores 4.
    float score = d + (o.compareTag("Head") ? 0.0f : 4.0f) - (animal->Attacker ? 200.0f : 0.0f);
    if (target_.get() == &o) score -= 15.0f;  // keep to the chosen zone while it stays good
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  if (!best) {
    releaseDrag(input);
    return;
  }
  target_ = &best->gameObject();

  // Aim a little ahead of a moving animal: the look control eases over about a third of a second.
  Vec3 aimAt = best->transform().position();
  if (Patrol* animal = liveTargetOf(best->gameObject()))
    if (auto* agent = animal->agent.get()) aimAt += agent->velocity() * 0.3f;
  Vec3 d = aimAt - eye;
  // Yaw is zero along +z and grows towards +x; pitch is negative when looking up.
  float yaw = glm::degrees(std::atan2(d.x, d.z));
  float pitch = -glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
  float wantY = wrap180(yaw - look->OffsetY);
  float wantX = wrap180(pitch - look->OffsetX);
  float z = std::max(0.01f, psc->ZoomSlider ? psc->ZoomSlider->value() : 1.0f);
  float dt = std::max(1e-4f, engine_.time().realDeltaTime());
  // Inverts the look control's turn rate to get pixels: 3 degrees at zoom value 1 and 1/60 s needs
  // 3 / (30 / 60) = 6 pixels. The lower bounds on z and dt keep the result finite.
  Vec2 drag{(wantY - look->PlayerYTargetAngle) * z / (kTouchTurnRate * dt),
            -(wantX - look->PlayerXTargetAngle) * z / (kTouchTurnRate * dt)};
  drag = glm::clamp(drag, Vec2(-kMaxDragPixels), Vec2(kMaxDragPixels));
  if (glm::length(drag) > 0.5f) {
    // Near the edge of the drag area the finger is lifted and put down again at the start point;
    // that frame turns nothing, and the drag goes on in the next.
    if (!dragging_ || dragAt_.x < 100 || dragAt_.x > 1180 || dragAt_.y < 150 || dragAt_.y > 650) {
      releaseDrag(input);
      dragAt_ = kDragStart;
      touch(input, kDragFinger, TouchPhase::Began, dragAt_);
      dragging_ = true;
      return;
    }
    dragAt_ += drag;
    touch(input, kDragFinger, TouchPhase::Moved, dragAt_);
  }

  // Fire when the crosshair lies on a target's zone and nothing protected is in the way.
  RaycastHit onAim;
  const Transform& barrel = barrelObject->transform();
  // Aiming measures from the camera, but this test follows the barrel, which decides whether to
  // fire whatever zone was chosen above.
  if (!physics.raycast(barrel.position(), barrel.forward(), onAim, 10000, layers::kDefaultRaycastMask)) return;
  GameObject& under = onAim.collider->gameObject();
  if (!isZoneTag(under.tag()) || isProtected(under) || !liveTargetOf(under)) return;
  double now = engine_.time().time();
  // At least 0.6 s of game time lies between shots; lastShot_ starts at -10, so the first is not
  // held back.
  if (now - lastShot_ < 0.6) return;
  GameObject* fire = rifle->BulletHolder.get();
  Button* fireButton = fire ? fire->getComponent<Button>() : nullptr;
  if (!fireButton || !fireButton->interactable) return;
  releaseDrag(input);
  press(input, *fire);
  lastShot_ = now;
  ++shots_;
}

}  // namespace hunter
