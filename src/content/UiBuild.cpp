/*
 * Creates widgets as child objects in one step and returns a reference to the part a caller is
 * likely to adjust. Labels, buttons and images all start from node, which places a fixed-size
 * rectangle by its anchor; panels stretch over their parent instead. Anything beyond the given
 * arguments, such as bold text or a click listener, is set on the returned reference.
 */
#include "content/UiBuild.h"

namespace hunter::ui {

GameObject& node(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject& o = e.createObject(name, &parent);
  o.addComponent<UiRect>().place(anchor, position, size, anchor);
  return o;
}

GameObject& panel(Engine& e, const std::string& name, GameObject& parent, Color backdrop, bool active) {
  GameObject& o = e.createObject(name, &parent);
  o.addComponent<UiRect>().stretch();
  // With alpha 0 the panel gets no UiImage at all, so there is none to recolour later.
  if (backdrop.a > 0) o.addComponent<UiImage>().color = backdrop;
  o.setActive(active);
  return o;
}

Text& label(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
            const std::string& text, int fontSize, Color colour) {
  Text& t = node(e, name, parent, anchor, position, size).addComponent<Text>(text);
  t.fontSize = fontSize;
  t.color = colour;
  t.raycastTarget = false;
  return t;
}

Button& button(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& caption, Color colour) {
  GameObject& o = node(e, name, parent, anchor, position, size);
  o.addComponent<UiImage>().color = colour;
  Button& b = o.addComponent<Button>();
  GameObject& captionObject = e.createObject("Caption", &o);
  captionObject.addComponent<UiRect>().stretch();
  Text& t = captionObject.addComponent<Text>(caption);
  t.fontSize = 22;
  // The caption stretches over the whole button; with its hits turned off, a click reaches the
  // button's own image beneath.
  t.raycastTarget = false;
  return b;
}

UiImage& image(Engine& e, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
               Color colour) {
  UiImage& img = node(e, name, parent, anchor, position, size).addComponent<UiImage>();
  img.color = colour;
  return img;
}

}  // namespace hunter::ui
