/*
 * Turns stored settings into values the game can use and writes changes back. Number options pass
 * through get, which falls back to the default for an absent, non-numeric or out-of-range value;
 * on, volume, textScale and replaySpeed build on it. Keys and controller buttons are saved by
 * name, and their setters read the current assignments through keyFor and padButtonFor so that a
 * taken key or button can be exchanged. Nothing is cached here but the set of keys already warned
 * about.
 */
#include "scenes/PlayerOptions.h"

#include <cctype>

#include <algorithm>
#include <set>
#include <string>

#include "platform/log.h"

namespace hunter::options {
namespace {

std::set<std::string, std::less<>>& warned() {
  static std::set<std::string, std::less<>> keys;
  return keys;
}

// The insert reports true only for a key not yet in the set, so a bad value read every frame logs
// once.
void warnOnce(std::string_view key, const std::string& what) {
  if (warned().insert(std::string(key)).second) logWarning("Settings: " + what);
}

const KeyOption& keyOption(Action action) {
  for (const KeyOption& k : kKeys)
    if (k.action == action) return k;
  // Reached only for an action with no row in kKeys; the caller then gets the first row, Fire's.
  return kKeys[0];
}

}  // namespace

int get(const SettingsStore& store, const IntOption& o) {
  if (!store.hasKey(o.key)) return o.defaultValue;
  // A text under a number's key reads as the absent number: the saved value is damaged.
  if (!store.getString(o.key).empty()) {
    warnOnce(o.key, "the saved '" + std::string(o.key) + "' is not a number; using its default " +
                        std::to_string(o.defaultValue));
    return o.defaultValue;
  }
  const int v = store.getInt(o.key);
  if (v < o.min || v > o.max) {
    warnOnce(o.key, "the saved '" + std::string(o.key) + "' is " + std::to_string(v) + ", outside " +
                        std::to_string(o.min) + ".." + std::to_string(o.max) + "; using its default " +
                        std::to_string(o.defaultValue));
    return o.defaultValue;
  }
  return v;
}

bool on(const SettingsStore& store, const IntOption& o) { return get(store, o) != 0; }

void set(SettingsStore& store, const IntOption& o, int value) { store.setInt(o.key, std::clamp(value, o.min, o.max)); }

Key keyFor(const SettingsStore& store, Action action) {
  const KeyOption& o = keyOption(action);
  const std::string name = store.getString(o.key);
  if (name.empty()) {
    // An absent key is the normal unset case and stays silent; a key that exists but yields no
    // text is damaged and warns.
    if (store.hasKey(o.key))
      warnOnce(o.key, "the saved '" + std::string(o.key) + "' is not a key name; using " +
                          std::string(keyName(o.defaultKey)));
    return o.defaultKey;
  }
  const std::optional<Key> k = keyFromName(name);
  if (!k || !usableForAction(*k)) {
    warnOnce(o.key, "the saved '" + std::string(o.key) + "' names no key that can be used (\"" + name + "\"); using " +
                        std::string(keyName(o.defaultKey)));
    return o.defaultKey;
  }
  return *k;
}

void setKey(SettingsStore& store, Action action, Key key) {
  if (!usableForAction(key)) return;
  // Read before anything is written, since the swap needs the old key. With Fire on Space and
  // Scope on E, giving Fire E saves Space for Scope, then E for Fire.
  const Key previous = keyFor(store, action);
  for (const KeyOption& other : kKeys)
    if (other.action != action && keyFor(store, other.action) == key)
      store.setString(other.key, keyName(previous));
  store.setString(keyOption(action).key, keyName(key));
}

PadButton padButtonFor(const SettingsStore& store, Action action) {
  const KeyOption& o = keyOption(action);
  if (!store.hasKey(o.padKey)) return PadButton::Unknown;
  const std::string name = store.getString(o.padKey);
  const std::optional<PadButton> b = padButtonFromName(name);
  if (!b || !usableForAction(*b)) {
    warnOnce(o.padKey, "the saved '" + std::string(o.padKey) + "' names no controller button that can be used (\"" +
                           name + "\"); using none");
    return PadButton::Unknown;
  }
  return *b;
}

bool usableForAction(PadButton b) {
  return b == PadButton::X || b == PadButton::Y || b == PadButton::Back || b == PadButton::LeftStick ||
         b == PadButton::RightStick;
}

void setPadButton(SettingsStore& store, Action action, PadButton button) {
  // Unknown is not usable either, so this cannot serve to clear an action's button.
  if (!usableForAction(button)) return;
  // If Fire has no button and Scope has X, giving Fire X deletes Scope's entry, so Scope then
  // reads Unknown without a warning.
  const PadButton previous = padButtonFor(store, action);
  for (const KeyOption& other : kKeys) {
    if (other.action == action || padButtonFor(store, other.action) != button) continue;
    // The other action takes this one's old button, or none when it had none.
    if (previous == PadButton::Unknown)
      store.deleteKey(other.padKey);
    else
      store.setString(other.padKey, padButtonName(previous));
  }
  store.setString(keyOption(action).padKey, padButtonName(button));
}

// The range tests rely on the order of the Key enumerators: a key inserted between A and Num9, or
// between LeftShift and RightAlt, becomes assignable.
bool usableForAction(Key key) {
  // Escape, Return, Tab, the arrows and the function keys already move through the panels, show
  // the help and switch full screen, so they stay theirs.
  if (key >= Key::A && key <= Key::Num9) return true;
  return key == Key::Space || key == Key::Backspace || (key >= Key::LeftShift && key <= Key::RightAlt);
}

float volume(const SettingsStore& store, const IntOption& o) { return static_cast<float>(get(store, o)) / 100.0f; }

float textScale(const SettingsStore& store) { return 1.0f + 0.25f * static_cast<float>(get(store, kTextSize)); }

float replaySpeed(const SettingsStore& store) { return on(store, kQuickReplay) ? 3.0f : 1.0f; }

std::string padButtonCaption(PadButton button) {
  switch (button) {
    case PadButton::Unknown: return "";
    case PadButton::LeftStick: return "L-STICK";
    case PadButton::RightStick: return "R-STICK";
    default: break;
  }
  std::string name(padButtonName(button));
  // toupper needs a value in the range of unsigned char; a negative char would be undefined
  // behaviour.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void resetWarnings() { warned().clear(); }

}  // namespace hunter::options
