#pragma once
// What the service layer puts on screen, mirrored into HUD widgets every frame: the short notice
// of ToastHelper, and the rewarded video playing over the game.
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace hunter {

// On a panel holding a Text child named "Text": shown while a notice is up, faded by its alpha.
class ToastDisplay : public BehaviourOf<ToastDisplay> {
 public:
  Ref<Text> label;
  ObjectRef panel;
  void lateUpdate() override;
};

// On a full-screen panel with a Text child: shown while a rewarded video plays. Its close control
// ends the video early, which earns nothing.
class AdOverlayDisplay : public BehaviourOf<AdOverlayDisplay> {
 public:
  Ref<Text> label;
  ObjectRef panel;
  AdOverlayDisplay();
  void lateUpdate() override;
  void CloseVideo();
};

// A canvas over everything with both displays; every scene builder adds one.
void buildHudNotices(Engine& engine);

}  // namespace hunter
