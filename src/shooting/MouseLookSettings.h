#pragma once
// How far the view turns per pixel of mouse movement. A mouse reports distance, not speed, so the
// turn is a fixed angle per pixel whatever the frame rate; the zoom slider's value divides it as
// it divides the drag rates, so the scope is finer. The open view and the scope have a
// sensitivity each, kept in the settings store as a percentage of the default.
//
// Defaults: 0.08 degrees per pixel in the open view (a 1000-pixel sweep of the mouse turns the
// view 80 degrees); 0.05 degrees per pixel before the zoom divides it in the scope, so at the
// scope's strongest zoom (slider value 5) one pixel turns 0.01 degrees: a head at 100 m (about
// 0.14 degrees) is some 14 pixels of mouse travel wide, and at 1280 x 720 a pixel of mouse moves
// the picture by little more than one screen pixel.
#include "platform/settings_store.h"

namespace hunter::mouseLook {

inline constexpr float kNormalDegreesPerPixel = 0.08f;
inline constexpr float kScopedDegreesPerPixel = 0.05f;
inline constexpr int kMinPercent = 20;
inline constexpr int kMaxPercent = 300;

// The stored percentage (the default 100 when absent or 0), within kMinPercent..kMaxPercent.
int percent(const SettingsStore& store, bool scoped);
void setPercent(SettingsStore& store, bool scoped, int percent);
// Degrees of turn per pixel at zoom value 1.
float degreesPerPixel(const SettingsStore& store, bool scoped);

}  // namespace hunter::mouseLook
