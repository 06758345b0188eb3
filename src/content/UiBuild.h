#pragma once
// Small helpers for building HUD widgets in scene builders: a widget is an object with a UiRect
// under a canvas or panel, plus its graphic.
#include <string>

#include "platform/engine.h"
#include "platform/render_data.h"
#include "platform/ui.h"

namespace hunter::ui {

inline constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kLeft{0, 0.5f}, kCentre{0.5f, 0.5f},
    kRight{1, 0.5f}, kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};

GameObject& node(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size);
// A full-parent panel with a backdrop colour (alpha 0 for none).
GameObject& panel(Engine& e, const std::string& name, GameObject& parent, Color backdrop, bool active);
Text& label(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
            const std::string& text, int fontSize = 24, Color colour = colors::white);
Button& button(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& caption, Color colour = Color{0.15f, 0.18f, 0.12f, 0.85f});
UiImage& image(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
               Color colour = colors::white);

}  // namespace hunter::ui
