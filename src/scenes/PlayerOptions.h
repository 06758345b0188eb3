#pragma once
// The player's own options, beyond sound on/off and the quality level: invert the vertical look,
// the keys of fire, scope, thermal and pause, the volumes of effects, animal sounds and interface
// clicks, captions for sounds that carry information, a colour-blind-safe second cue, the text
// size, a quick replay in place of the full bullet camera, and blood on or off. All saved in the
// store; absent they read their default, which leaves the game as it is.
//
// Every reader goes through the store at each use, so a change applies at once. A saved value
// that is damaged (a text where a number belongs, a key name that names no key) or out of range
// reads its default and is reported by one warning per key for the life of the process.
#include <string_view>

#include "platform/dynamic_resolution.h"
#include "platform/input.h"
#include "platform/settings_store.h"

namespace hunter::options {

struct IntOption {
  std::string_view key;
  int defaultValue;
  int min, max;
};

inline constexpr IntOption kInvertLook{"InvertLook", 0, 0, 1};
inline constexpr IntOption kVolumeEffects{"VolumeEffects", 100, 0, 100};  // percent
inline constexpr IntOption kVolumeAnimals{"VolumeAnimals", 100, 0, 100};
inline constexpr IntOption kVolumeInterface{"VolumeInterface", 100, 0, 100};
inline constexpr IntOption kCaptions{"Captions", 0, 0, 1};
inline constexpr IntOption kColourBlind{"ColourBlind", 0, 0, 1};
inline constexpr IntOption kTextSize{"TextSize", 0, 0, 2};  // 0 normal, 1 large, 2 larger
inline constexpr IntOption kQuickReplay{"QuickReplay", 0, 0, 1};
// Blood where a bullet strikes an animal; on unless the player switched it off.
inline constexpr IntOption kBlood{"Blood", 1, 0, 1};
// Dynamic resolution in the window (the render scale lowered to hold the frame rate); on unless
// switched off. The window reads it every frame, so a change applies at once.
inline constexpr IntOption kDynamicResolution{kDynamicResolutionKey, 1, 0, 1};
inline constexpr IntOption kAll[] = {kInvertLook, kVolumeEffects, kVolumeAnimals, kVolumeInterface,
                                     kCaptions,   kColourBlind,   kTextSize,      kQuickReplay,
                                     kBlood,      kDynamicResolution};

// The remappable actions; each key is saved by its name ("space", "t" ...).
enum class Action { Fire, Scope, Thermal, Pause };
struct KeyOption {
  Action action;
  std::string_view key;
  std::string_view label;  // as the settings panel names it
  Key defaultKey;
  std::string_view padKey;  // the controller button, saved by its name ("x", "back" ...)
};
inline constexpr KeyOption kKeys[] = {
    {Action::Fire, "KeyFire", "FIRE", Key::Space, "PadFire"},
    {Action::Scope, "KeyScope", "SCOPE", Key::E, "PadScope"},
    {Action::Thermal, "KeyThermal", "THERMAL", Key::T, "PadThermal"},
    {Action::Pause, "KeyPause", "PAUSE", Key::P, "PadPause"},
};

int get(const SettingsStore& store, const IntOption& option);
bool on(const SettingsStore& store, const IntOption& option);
// Stores `value` clamped to the option's range.
void set(SettingsStore& store, const IntOption& option, int value);

Key keyFor(const SettingsStore& store, Action action);
// Letters, digits, Space, Backspace and the modifier keys; the others move through the panels.
bool usableForAction(Key key);
// Stores the key for `action` (a key that cannot be used is ignored). A key already used by another action swaps with it, so no two
// actions share a key and none is left without one.
void setKey(SettingsStore& store, Action action, Key key);

// The controller button of an action; Unknown (none) by default: the trigger fires, Start pauses
// and the other buttons keep their fixed meanings until a player gives an action a button.
PadButton padButtonFor(const SettingsStore& store, Action action);
// X, Y, Back and the stick clicks; A, B, Start, the d-pad and the shoulders move through the
// panels, pause and zoom.
bool usableForAction(PadButton button);
// As setKey, for the controller button.
void setPadButton(SettingsStore& store, Action action, PadButton button);
// A controller button as the settings and the help name it: "X", "BACK", "L-STICK"; empty for
// Unknown (no button chosen).
std::string padButtonCaption(PadButton button);

// 0..1 for a volume option.
float volume(const SettingsStore& store, const IntOption& option);
// The text size factor: 1, 1.25, 1.5.
float textScale(const SettingsStore& store);
// How much faster the bullet camera plays: 1, or 3 for the quick replay.
float replaySpeed(const SettingsStore& store);

// Forgets which keys were warned about (tests).
void resetWarnings();

}  // namespace hunter::options
