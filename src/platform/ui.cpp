/*
 * Turns pointer and key input into operations on widgets, and works out where each widget lies on
 * screen. On each GUI hook the system reads touches first, then the mouse, then the navigation
 * keys. A press is resolved by a hit test that walks the widgets from the top of the draw order
 * down, using rects computed afresh from the layout chain. The widget found is remembered per
 * pointer, so later moves and the release go back to it. Key navigation uses the same hit test to
 * decide what it may select. Value widgets store a new value before they run their listeners.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/touch_controls.h"

namespace hunter {

// On a 2560x720 screen with a 1280x720 reference the ratios are 2 and 1. With fitInside the result
// is 1; with the blend at 0.5 the logs 1 and 0 average to 0.5, giving 2^0.5, about 1.41.
float Canvas::scaleFactor() const {
  const Vec2 screen = engine().service<RenderSettings>().screenSize();
  // A zero or negative reference would make the divisions and logarithms below meaningless, so the
  // layout stays unscaled.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  if (fitInside) return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  return std::exp2(logWidth + (logHeight - logWidth) * clamp01(matchWidthOrHeight));
}

// Widgets do nothing without the system that presses them, so the first canvas brings it in.
void Canvas::onAttached() { engine().service<UiSystem>(); }

// Both anchors meet in one point, so the box keeps its size whatever the parent measures. Size
// 200x100, position (0, 40) and a centred pivot give offsets (-100, -10) and (100, 90).
void UiRect::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
  anchorMin = anchorMax = anchor;
  offsetMin = position - size * pivot;
  offsetMax = offsetMin + size;
}

void UiRect::stretch(float inset) {
  anchorMin = Vec2(0);
  anchorMax = Vec2(1);
  offsetMin = Vec2(inset);
  // Negative because this offset starts at the parent's top-right corner and has to point inwards.
  offsetMax = Vec2(-inset);
}

// ---- widgets

void Button::click() {
  if (!isUsable()) return;
  onClick.invoke();
}

float Slider::constrain(float v) const {
  // NaN passes through clamp and never equals itself, so setValue would store it and notify on
  // every call.
  if (std::isnan(v)) return min_;
  v = std::clamp(v, min_, max_);
  return whole_ ? std::round(v) : v;
}

void Slider::setRange(float minValue, float maxValue) {
  // Written as a negation so that a NaN bound is refused too. Equal bounds are accepted;
  // std::clamp in constrain needs min not above max.
  if (!(minValue <= maxValue)) {
    logError("Slider::setRange: the range " + std::to_string(minValue) + ".." + std::to_string(maxValue) +
             " is empty (max below min); keeping " + std::to_string(min_) + ".." + std::to_string(max_));
    return;
  }
  min_ = minValue;
  max_ = maxValue;
  // Goes through setValue so that listeners run only if the new range moved the value.
  setValue(value_);
}

void Slider::setWholeNumbers(bool whole) {
  whole_ = whole;
  setValue(value_);
}

// The value is stored before the listeners run, so they read the new one, and a listener that sets
// the same value again returns at the comparison instead of recursing.
void Slider::setValue(float v) {
  const float next = constrain(v);
  if (next == value_) return;
  value_ = next;
  onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) { value_ = constrain(v); }

// Equal bounds would divide by zero, so such a slider reads 0.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::setNormalizedValue(float t) { setValue(min_ + (max_ - min_) * clamp01(t)); }

// Converts the point to a fraction along the rect. With x 100 and width 200, a pointer at 150
// gives 0.25: on a range of 0..10 that is 2.5 left to right and 7.5 right to left. Points outside
// the rect are clamped by setNormalizedValue, so dragging past an end holds that end.
void Slider::pointerDragged(Vec2 p, const PixelRect& rect) {
  const float alongX = rect.width > 0 ? (p.x - rect.x) / rect.width : 0.0f;
  const float alongY = rect.height > 0 ? (p.y - rect.y) / rect.height : 0.0f;
  switch (direction) {
    case SliderDirection::LeftToRight: setNormalizedValue(alongX); break;
    case SliderDirection::RightToLeft: setNormalizedValue(1 - alongX); break;
    case SliderDirection::BottomToTop: setNormalizedValue(alongY); break;
    case SliderDirection::TopToBottom: setNormalizedValue(1 - alongY); break;
  }
}

void Toggle::setIsOn(bool on) {
  // Without this check, setting the current state again would run the listeners for no change.
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged.invoke(isOn_);
}

void Toggle::click() {
  if (!isUsable()) return;
  setIsOn(!isOn_);
}

void InputField::setText(std::string text) {
  // The cut comes before the comparison, so typing into a full field leaves the text equal and
  // runs no listener.
  if (characterLimit_ > 0) text = utf16Prefix(text, characterLimit_);
  if (text == text_) return;
  text_ = std::move(text);
  onValueChanged.invoke(text_);
}

void InputField::setCharacterLimit(int limit) {
  if (limit < 0) {
    logError("InputField::setCharacterLimit: a limit of " + std::to_string(limit) + " is negative; use 0 for none");
    return;
  }
  characterLimit_ = limit;
  // Applies the new limit to the text already entered; listeners hear of it only if something was
  // cut off.
  setText(text_);
}

void InputField::focus() {
  if (!isUsable()) return;
  engine().service<UiSystem>().setFocusedInputField(this);
}

// Ending the edit and clearing the system's focus call each other. The flag is dropped first, so
// the nested call returns at the guard and onEndEdit runs once per edit.
void InputField::endEdit() {
  if (!focused_) return;
  focused_ = false;
  UiSystem& ui = engine().service<UiSystem>();
  if (ui.focusedInputField() == this) ui.setFocusedInputField(nullptr);
  onEndEdit.invoke(text_);
}

namespace {

// Length in bytes of the UTF-8 sequence a lead byte opens, and how many UTF-16 units it becomes.
std::pair<size_t, int> utf8Sequence(unsigned char lead) {
  // The tests after the first go from the highest lead byte down, since each lower bound also
  // matches the longer sequences. A lead of 0xC3 gives 2 bytes and 1 unit; 0xF0 gives 4 bytes and
  // 2 units, a surrogate pair.
  if (lead < 0x80) return {1, 1};
  if (lead >= 0xF0) return {4, 2};
  if (lead >= 0xE0) return {3, 1};
  if (lead >= 0xC0) return {2, 1};
  return {1, 1};  // a stray continuation byte stands for one unit, as a decoder's replacement
}

}  // namespace

int utf16Length(std::string_view utf8) {
  int units = 0;
  for (size_t i = 0; i < utf8.size();) {
    auto [bytes, u] = utf8Sequence(static_cast<unsigned char>(utf8[i]));
    // A sequence cut short at the end of the text may carry the index past the size; the loop then
    // stops, with its units counted in full.
    i += bytes;
    units += u;
  }
  return units;
}

// Stops before the first character that does not fit, so no sequence is split. For "a" followed by
// a four-byte character, a limit of 2 returns just "a", because 1 + 2 exceeds it. A limit of 0
// gives an empty string.
std::string utf16Prefix(std::string_view utf8, int units) {
  int used = 0;
  size_t end = 0;
  while (end < utf8.size()) {
    auto [bytes, u] = utf8Sequence(static_cast<unsigned char>(utf8[end]));
    if (used + u > units) break;
    used += u;
    end = std::min(utf8.size(), end + bytes);
  }
  return std::string(utf8.substr(0, end));
}

// ---- the system

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  // The hook captures this object, so the destructor has to remove it before the system goes away.
  hookId_ = engine_.addHook(FrameHook::Gui, [this] { readInput(); });
}

UiSystem::~UiSystem() { engine_.removeHook(hookId_); }

void UiSystem::readInput() {
  Input* input = engine_.findService<Input>();
  if (!input) return;
  for (const Touch& t : input->touches()) {
    switch (t.phase) {
      case TouchPhase::Began: pointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: pointerMove(t.fingerId, t.position); break;
      case TouchPhase::Ended: pointerUp(t.fingerId, t.position); break;
      case TouchPhase::Canceled: pointerCancel(t.fingerId); break;
    }
  }
  // When the mouse emulates a touch, its press has already come through the loop above; reading it
  // again would operate the widget twice.
  if (!input->mouseEmulatesTouch()) {
    const Vec2 mouse = input->mousePosition();
    // Three separate tests in this order, so a press and release reported in the same frame still
    // make a full click.
    if (input->getMouseButtonDown(0)) pointerDown(kMousePointer, mouse);
    if (input->getMouseButton(0)) pointerMove(kMousePointer, mouse);
    if (input->getMouseButtonUp(0)) pointerUp(kMousePointer, mouse);
  }
  // Keys come after pointers: a press leaves keyboard mode, and a key in the same frame can enter
  // it again.
  readNavigationKeys(*input);
}

void UiSystem::readNavigationKeys(const Input& input) {
  // While the game holds the pointer (a hunt in progress) the arrows steer the game, not the UI.
  if (const auto* touch = engine_.findService<TouchControlsSystem>(); touch && touch->cursorLocked()) {
    // Hides the highlight but keeps the selection, which the keys can pick up again once the
    // pointer is unlocked.
    keyboardMode_ = false;
    return;
  }
  const bool shift = input.getKey(Key::LeftShift) || input.getKey(Key::RightShift);
  const struct {
    Key key;
    NavDirection direction;
  } moves[] = {{Key::Up, NavDirection::Up},
               {Key::Down, NavDirection::Down},
               {Key::Left, NavDirection::Left},
               {Key::Right, NavDirection::Right},
               {Key::Tab, shift ? NavDirection::Previous : NavDirection::Next}};
  bool moved = false;
  for (const auto& m : moves)
    if (input.getKeyDown(m.key)) {
      navigate(m.direction);
      moved = true;
    }
  // While a field has the focus, Return only ends its edit; the selected widget is not pressed in
  // the same frame.
  if (input.getKeyDown(Key::Return)) {
    if (focused_)
      submitText();
    else
      submitSelected();
    moved = true;
  }
  // Skipped when a key was handled, since navigate and submitSelected have already dealt with an
  // unreachable selection.
  if (!moved && keyboardMode_) {
    // The selected widget's panel closed: carry on from the first widget still reachable.
    Selectable* s = selected_.get();
    if (!s || !reachable(*s)) {
      std::vector<Selectable*> all = reachableSelectables();
      selected_ = Ref<Selectable>(firstPick(all));
    }
  }
}

// Where the keys start: the widget the screen marks as its main one, else the one nearest the
// middle of the screen, where a screen puts what it is about (a dialog's buttons, a result's Home).
Selectable* UiSystem::firstPick(const std::vector<Selectable*>& reachable) const {
  const Vec2 middle = engine_.service<RenderSettings>().screenSize() * 0.5f;
  Selectable* best = nullptr;
  float bestDistance = 0;
  for (Selectable* s : reachable) {
    const float d = glm::distance(screenRectOf(*s).center(), middle);
    // Priority outranks distance: a widget of priority 1 at 400 pixels beats one of priority 0 at
    // 10. On equal priority and distance the earlier one in the list stays. An empty list returns
    // null.
    if (!best || s->navigationPriority > best->navigationPriority ||
        (s->navigationPriority == best->navigationPriority && d < bestDistance)) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}

bool UiSystem::reachable(Selectable& s) const {
  if (!s.isUsable()) return false;
  const PixelRect r = screenRectOf(s);
  // The size test is needed because PixelRect::contains includes its edges, so a collapsed rect
  // would still be hit at its own centre. The hit test then fails if another widget covers the
  // centre.
  return r.width > 0 && r.height > 0 && selectableAt(r.center()) == &s;
}

std::vector<Selectable*> UiSystem::reachableSelectables() const {
  std::vector<Selectable*> out;
  for (Component* c : widgetsInDrawOrder())
    if (auto* s = dynamic_cast<Selectable*>(c); s && reachable(*s)) out.push_back(s);
  // Reading order: rows from the top (rects whose centres lie within half a height of each other
  // share a row), then left to right.
  std::vector<std::pair<PixelRect, Selectable*>> placed;
  for (Selectable* s : out) placed.emplace_back(screenRectOf(*s), s);
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    const float ay = a.first.center().y, by = b.first.center().y;
    const float rowTolerance = 0.5f * std::min(a.first.height, b.first.height);
    if (std::abs(ay - by) > rowTolerance) return ay > by;
    return a.first.center().x < b.first.center().x;
  });
  out.clear();
  for (auto& p : placed) out.push_back(p.second);
  return out;
}

// Does not turn keyboard mode on, so highlighted() shows the widget only once keys are in use.
void UiSystem::setSelected(Selectable* selectable) { selected_ = Ref<Selectable>(selectable); }

void UiSystem::navigate(NavDirection direction) {
  keyboardMode_ = true;
  // Done before the widgets are gathered, because onEndEdit listeners may change what is on
  // screen.
  if (InputField* field = focused_.get()) field->endEdit();
  std::vector<Selectable*> all = reachableSelectables();
  if (all.empty()) {
    selected_ = nullptr;
    return;
  }
  Selectable* current = selected_.get();
  auto at = std::find(all.begin(), all.end(), current);
  // With no valid selection this key only chooses a starting widget; it does not also move from
  // it.
  if (!current || at == all.end()) {
    selected_ = Ref<Selectable>(firstPick(all));
    return;
  }
  // Left and Right are used up by a selected slider, so only the other directions lead away from
  // it. On a range of 0..50, Right takes 20 to 25: 0.4 becomes 0.5.
  if (auto* slider = dynamic_cast<Slider*>(current);
      slider && (direction == NavDirection::Left || direction == NavDirection::Right)) {
    const float step = direction == NavDirection::Right ? 0.1f : -0.1f;
    slider->setNormalizedValue(slider->normalizedValue() + step);
    return;
  }
  if (direction == NavDirection::Next || direction == NavDirection::Previous) {
    const auto i = static_cast<size_t>(at - all.begin());
    const size_t n = all.size();
    // Wraps at both ends. Adding n first keeps the unsigned index from going below zero: with
    // three widgets, Previous from 0 gives (0 + 3 - 1) % 3 = 2.
    selected_ = Ref<Selectable>(all[direction == NavDirection::Next ? (i + 1) % n : (i + n - 1) % n]);
    return;
  }
  // The nearest widget whose centre lies that way; sideways distance counts double, so a widget
  // straight ahead wins over a closer one off to the side.
  const Vec2 from = screenRectOf(*current).center();
  const Vec2 axis = direction == NavDirection::Up     ? Vec2{0, 1}
                    : direction == NavDirection::Down ? Vec2{0, -1}
                    : direction == NavDirection::Left ? Vec2{-1, 0}
                                                      : Vec2{1, 0};
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* s : all) {
    if (s == current) continue;
    const Vec2 d = screenRectOf(*s).center() - from;
    // The dot product is the distance along the direction, and the cross product below is the
    // distance off it. Going Right, a widget at (200, 0) scores 200 and one at (100, 80) scores
    // 100 + 160 = 260, so the first wins.
    const float ahead = d.x * axis.x + d.y * axis.y;
    // Drops widgets behind or level with the current one; a pixel of slack absorbs rounding in the
    // layout.
    if (ahead <= 1) continue;
    const float sideways = std::abs(d.x * axis.y - d.y * axis.x);
    const float score = ahead + 2 * sideways;
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  // With nothing that way the selection stays put; arrows do not wrap as Tab does.
  if (best) selected_ = Ref<Selectable>(best);
}

void UiSystem::submitSelected() {
  keyboardMode_ = true;
  Selectable* s = selected_.get();
  if (!s || !reachable(*s)) {
    std::vector<Selectable*> all = reachableSelectables();
    selected_ = Ref<Selectable>(firstPick(all));
    return;  // the first Return only shows where the keys are
  }
  if (auto* field = dynamic_cast<InputField*>(s)) return field->focus();
  // No pointerPressed is sent, since a key has no point, so Return leaves a slider's value alone.
  s->pointerClicked();
}

// Adds an object's own widgets before those of its children, so children are drawn over their
// parent and hit first. An inactive or destroyed object leaves out its whole subtree.
void UiSystem::collect(const GameObject& object, std::vector<Component*>& out) const {
  if (!object.activeInHierarchy() || object.isDestroyed()) return;
  for (const auto& c : object.components())
    if (c->enabled() && (dynamic_cast<UiGraphic*>(c.get()) || dynamic_cast<Selectable*>(c.get())))
      out.push_back(c.get());
  for (const GameObject* child : object.children()) collect(*child, out);
}

std::vector<Component*> UiSystem::widgetsInDrawOrder() const {
  std::vector<Canvas*> roots;
  for (Canvas* canvas : engine_.findObjectsOfType<Canvas>()) {
    const GameObject* parent = canvas->gameObject().parentObject();
    // A canvas inside another one is drawn as part of it.
    if (canvas->enabled() && !(parent && parent->getComponentInParent<Canvas>())) roots.push_back(canvas);
  }
  // The sort is stable so that canvases of equal order keep the sequence in which they were found.
  // Only root canvases are sorted; the order of a nested one has no effect.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<Component*> out;
  for (const Canvas* canvas : roots) collect(canvas->gameObject(), out);
  return out;
}

PixelRect UiSystem::screenRectOf(const Component& widget) const { return screenRectOf(widget.gameObject()); }

PixelRect UiSystem::screenRectOf(const GameObject& object) const {
  const Vec2 screen = engine_.service<RenderSettings>().screenSize();
  std::vector<const GameObject*> chain;  // the object, then its parents up to the outermost canvas
  size_t rootIndex = SIZE_MAX;
  for (const GameObject* o = &object; o; o = o->parentObject()) {
    chain.push_back(o);
    // Overwritten at each canvas on the way up, so the outermost one remains and its scale applies
    // to the whole chain.
    if (o->getComponent<Canvas>()) rootIndex = chain.size() - 1;
  }
  float scale = 1;
  size_t start = chain.size();  // without a canvas, every object of the chain is laid out on the screen
  if (rootIndex != SIZE_MAX) {
    scale = chain[rootIndex]->getComponent<Canvas>()->scaleFactor();
    start = rootIndex;  // the canvas itself covers the screen
  }
  // Starts from the full screen and narrows it parent by parent. Default anchors and offsets
  // directly under a canvas at scale 2 on a 2560x1440 screen give corners (1180, 620) and (1380,
  // 820).
  PixelRect rect{0, 0, screen.x, screen.y};
  // Counts down from just below the canvas to the object itself, so a UiRect on the canvas or
  // above it is not applied.
  for (size_t i = start; i-- > 0;) {
    const UiRect* layout = chain[i]->getComponent<UiRect>();
    if (!layout) continue;
    const Vec2 size{rect.width, rect.height};
    const Vec2 lo = rect.min() + layout->anchorMin * size + layout->offsetMin * scale;
    const Vec2 hi = rect.min() + layout->anchorMax * size + layout->offsetMax * scale;
    // Offsets that cross, such as an inset wider than the parent, give an empty rect instead of a
    // negative size.
    rect = {lo.x, lo.y, std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
  }
  return rect;
}

// Where an object has a graphic, its raycastTarget alone decides, and the Selectable beside it is
// passed over here. selectableAt then finds that Selectable from the graphic.
Component* UiSystem::hitTest(Vec2 point) const {
  const std::vector<Component*> widgets = widgetsInDrawOrder();
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    Component* c = *it;
    bool target = false;
    if (auto* g = dynamic_cast<UiGraphic*>(c))
      target = g->raycastTarget;
    else
      // A bare button (no picture on its object) is still pressable over its own rect.
      target = c->gameObject().getComponent<UiGraphic>() == nullptr;
    if (target && screenRectOf(*c).contains(point)) return c;
  }
  return nullptr;
}

Selectable* UiSystem::selectableAt(Vec2 point) const {
  Component* hit = hitTest(point);
  if (!hit) return nullptr;
  for (GameObject* o = &hit->gameObject(); o; o = o->parentObject()) {
    // A widget that is enabled but not interactable is still returned, so it absorbs the press
    // instead of passing it to a parent. Callers check isUsable themselves.
    for (Selectable* s : o->getComponents<Selectable>())
      if (s->enabled()) return s;
    if (o->getComponent<Canvas>()) break;  // events do not leave the canvas
  }
  return nullptr;
}

void UiSystem::pointerDown(int pointerId, Vec2 point) {
  Selectable* target = selectableAt(point);
  // A press anywhere outside the focused field ends its edit, even on empty screen; a press on the
  // field itself keeps the typing going.
  if (InputField* field = focused_.get(); field && field != target) setFocusedInputField(nullptr);
  // Drops any press still held under this number, so a release that never arrived cannot click the
  // old widget later.
  pressed_.erase(pointerId);
  keyboardMode_ = false;
  if (!target || !target->isUsable()) return;
  selected_ = Ref<Selectable>(target);
  pressed_[pointerId] = Ref<Selectable>(target);
  // Lets a slider jump to the pressed point at once, before any movement.
  target->pointerPressed(point, screenRectOf(*target));
}

void UiSystem::pointerMove(int pointerId, Vec2 point) {
  auto it = pressed_.find(pointerId);
  if (it == pressed_.end()) return;
  Selectable* target = it->second.get();
  // The point is not hit-tested again, so a slider keeps following a pointer that has left its
  // rect.
  if (target && target->isUsable()) target->pointerDragged(point, screenRectOf(*target));
}

void UiSystem::pointerUp(int pointerId, Vec2 point) {
  auto it = pressed_.find(pointerId);
  if (it == pressed_.end()) return;
  Selectable* target = it->second.get();
  // Removed before the click, so listeners run with this pointer already released, and a release
  // without a click leaves no entry either.
  pressed_.erase(it);
  // A click needs the release over the widget that took the press, as on a phone.
  if (target && target->isUsable() && selectableAt(point) == target) target->pointerClicked();
}

void UiSystem::pointerClick(Vec2 point) {
  pointerDown(kMousePointer, point);
  pointerUp(kMousePointer, point);
}

void UiSystem::textInput(std::string_view utf8) {
  InputField* field = focused_.get();
  // Text is added at the end, and setText applies the character limit and notifies. Typing without
  // a usable focused field is dropped.
  if (field && field->isUsable()) field->setText(field->text() + std::string(utf8));
}

void UiSystem::submitText() {
  if (InputField* field = focused_.get()) field->endEdit();
}

void UiSystem::setFocusedInputField(InputField* field) {
  InputField* previous = focused_.get();
  if (previous == field) return;
  // Switched before the old field ends its edit, so that endEdit no longer finds itself focused
  // here and does not clear the new focus.
  focused_ = Ref<InputField>(field);
  if (previous) previous->endEdit();
  if (field) field->focused_ = true;
}

}  // namespace hunter
