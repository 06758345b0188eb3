#pragma once
// User-interface widgets as components: canvases, rect layout, text labels, images, sliders,
// buttons, toggles and input fields, and the UiSystem that hit-tests them under the pointer and
// presses what it finds. The widgets are plain state; a renderer draws them in the order
// UiSystem::widgetsInDrawOrder() gives, at UiSystem::screenRectOf().
//
// Coordinates: screen pixels with the origin at the bottom-left (as camera screen points and
// touch positions). Layout offsets are in canvas reference pixels and scale with the canvas.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/maths.h"
#include "platform/render_data.h"

namespace hunter {

// A rectangle in screen pixels, origin bottom-left.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Listeners of a widget event. Listeners added or removed while the event runs take effect from
// the next run. Scene data binds a behaviour's named operation with addOperationListener.
template <class... Args>
class UiEvent {
 public:
  void addListener(std::function<void(Args...)> fn) {
    if (!fn) {
      logError("UiEvent::addListener: an empty function was given");
      return;
    }
    listeners_.push_back({std::move(fn), nullptr, {}});
  }
  // Calls `target->callOperation(operation)` on every run (the event's arguments are not passed).
  // A target that does not offer the operation is refused here, where the binding is made.
  void addOperationListener(Ref<Behaviour> target, std::string operation) {
    Behaviour* b = target.get();
    if (!b) {
      logError("UiEvent::addOperationListener: the target behaviour for '" + operation + "' is missing");
      return;
    }
    if (!b->hasOperation(operation)) {
      logError("UiEvent::addOperationListener: " + std::string(b->typeName()) + " has no operation '" + operation +
               "' (register it with HUNTER_OPERATION)");
      return;
    }
    listeners_.push_back({nullptr, std::move(target), std::move(operation)});
  }
  void removeAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void invoke(Args... args) const {
    const auto snapshot = listeners_;  // a listener may change the list
    for (const Listener& l : snapshot) {
      if (l.fn) {
        l.fn(args...);
      } else if (Behaviour* b = l.target.get()) {
        b->callOperation(l.operation);
      }
    }
  }

 private:
  struct Listener {
    std::function<void(Args...)> fn;
    Ref<Behaviour> target;  // an operation binding; dead targets are skipped
    std::string operation;
  };
  std::vector<Listener> listeners_;
};

// The root of a widget tree, covering the whole screen. Offsets of the widgets under it are in
// reference pixels and scale with the screen: the scale is the geometric blend (by
// matchWidthOrHeight, 0 = width, 1 = height) of the width and height ratios.
class Canvas : public Clonable<Canvas> {
 public:
  int sortOrder = 0;  // higher canvases are drawn over lower ones and hit first
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  // Instead of the blend: the larger scale at which the reference screen still fits inside the
  // screen, so a layout made for the reference keeps every widget on any aspect.
  bool fitInside = false;

  float scaleFactor() const;

 protected:
  void onAttached() override;
};

// Where a widget sits inside its parent's rect: anchors are fractions of the parent rect,
// offsets are reference pixels from the anchored corners. An object without a UiRect fills its
// parent.
class UiRect : public Clonable<UiRect> {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 offsetMin{-50.0f};
  Vec2 offsetMax{50.0f};

  // A fixed-size box: `position` is where the pivot sits, measured from the anchor point.
  void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
  // Fills the parent, less `inset` reference pixels on every side.
  void stretch(float inset = 0);
};

// Base of what is drawn: a colour and whether it takes pointer hits.
class UiGraphic : public Component {
 public:
  Color color = colors::white;
  bool raycastTarget = true;
};

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Clonable<Text, UiGraphic> {
 public:
  Text() = default;
  explicit Text(std::string initial) : text(std::move(initial)) {}

  std::string text;
  int fontSize = 24;  // reference pixels
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool bold = false;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A picture (or a plain colour box when it has no sprite); a filled image shows only the
// fraction fillAmount of itself, as gauges and loading bars do.
class UiImage : public Clonable<UiImage, UiGraphic> {
 public:
  std::shared_ptr<Sprite> sprite;
  FillMethod fillMethod = FillMethod::None;
  bool preserveAspect = false;
  // With preserveAspect, the parts of the rect the picture leaves uncovered get this colour
  // (nothing while it is transparent): a round scope keeps black sides on a wide screen.
  Color aspectBars{0, 0, 0, 0};

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount) { fillAmount_ = clamp01(amount); }

 private:
  float fillAmount_ = 1;
};

// Base of the widgets the pointer operates.
class Selectable : public Component {
 public:
  bool interactable = true;
  // Where the keys start on a screen: the reachable widget of the highest priority (ties: the one
  // nearest the middle of the screen).
  int navigationPriority = 0;
  // Active in the hierarchy, enabled and interactable.
  bool isUsable() const { return interactable && isActiveAndEnabled(); }

 protected:
  friend class UiSystem;
  virtual void pointerPressed(Vec2 screenPoint, const PixelRect& rect) {}
  virtual void pointerDragged(Vec2 screenPoint, const PixelRect& rect) {}
  virtual void pointerClicked() {}
};

class Button : public Clonable<Button, Selectable> {
 public:
  UiEvent<> onClick;
  // Presses the button: the listeners run unless it is not interactable or not active and enabled.
  void click();

 protected:
  void pointerClicked() override { click(); }
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Clonable<Slider, Selectable> {
 public:
  SliderDirection direction = SliderDirection::LeftToRight;
  UiEvent<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  // A range with max below min is refused with an error. The value is re-clamped and listeners
  // hear about a change.
  void setRange(float minValue, float maxValue);
  void setWholeNumbers(bool whole);

  float value() const { return value_; }
  // Clamped to the range (and rounded with wholeNumbers); listeners run when the value changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);

 protected:
  void pointerPressed(Vec2 p, const PixelRect& rect) override { pointerDragged(p, rect); }
  void pointerDragged(Vec2 p, const PixelRect& rect) override;

 private:
  float constrain(float v) const;
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

class Toggle : public Clonable<Toggle, Selectable> {
 public:
  UiEvent<bool> onValueChanged;
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }
  // Flips the toggle as a press does (nothing when not usable).
  void click();

 protected:
  void pointerClicked() override { click(); }

 private:
  bool isOn_ = false;
};

// A one-line text entry. Lengths count 16-bit text units, as the game's texts do.
class InputField : public Clonable<InputField, Selectable> {
 public:
  InputField() = default;
  // A copy starts without the typing focus.
  InputField(const InputField& other)
      : Clonable<InputField, Selectable>(other),
        onValueChanged(other.onValueChanged),
        onEndEdit(other.onEndEdit),
        text_(other.text_),
        characterLimit_(other.characterLimit_) {}

  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  // Cut to characterLimit; listeners of onValueChanged run when the text changes.
  void setText(std::string text);
  int characterLimit() const { return characterLimit_; }
  void setCharacterLimit(int limit);  // 0 = no limit

  bool isFocused() const { return focused_; }
  // Typing goes to the focused field (UiSystem::textInput); ending the edit runs onEndEdit.
  void focus();
  void endEdit();

 protected:
  void pointerClicked() override { focus(); }

 private:
  friend class UiSystem;
  std::string text_;
  int characterLimit_ = 0;
  bool focused_ = false;
};

// UTF-16 length of a UTF-8 text, and the longest prefix of at most `units` such units.
int utf16Length(std::string_view utf8);
std::string utf16Prefix(std::string_view utf8, int units);

enum class NavDirection { Up, Down, Left, Right, Next, Previous };

// Hit-tests and operates the widgets of active canvases. Pointers are numbered (a finger id, or
// kMousePointer); a press goes to the topmost hit target under the point, and a button or toggle
// is clicked when the same pointer is released over the same widget. A slider follows the
// pointer that pressed it.
//
// In the GUI pass of every frame it reads the Input service, if there is one: each touch by its
// phase, the left mouse button (unless the mouse already emulates a touch), and Return, which
// ends the edit of the focused input field. The pointer entry points do the same for callers that
// feed pointers themselves; Button::click presses a button from code. A Canvas makes sure the
// system exists.
//
// Keyboard and game controller (whose d-pad and A arrive as the arrow keys and Return): one
// widget is selected. The arrows move the selection to the nearest reachable widget in that
// direction, Tab and Shift+Tab through them in reading order (top to bottom, left to right), and
// Return presses the selected one (a button is clicked, a toggle flipped, an input field takes
// the typing; Return again ends the edit). Left and Right step a selected slider by a tenth of
// its range. A widget is reachable when a press at its centre would operate it: usable, and not
// covered by a panel over it, so an overlay keeps the keys to itself. The first key selects the
// reachable widget of the highest navigationPriority, nearest the middle of the screen; once keys
// are in use a selection that stops being reachable (its panel closed) moves the same way;
// a pointer press ends keyboard mode and selects what it pressed. While the touch controls hold
// the pointer locked (the game is being steered) the keys are left to the game.
class UiSystem : public EngineService {
 public:
  static constexpr int kMousePointer = -1;

  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  void pointerDown(int pointerId, Vec2 screenPoint);
  void pointerMove(int pointerId, Vec2 screenPoint);
  void pointerUp(int pointerId, Vec2 screenPoint);
  // The pointer went away without a release (a cancelled touch): nothing is clicked.
  void pointerCancel(int pointerId) { pressed_.erase(pointerId); }
  // A press and release at one point.
  void pointerClick(Vec2 screenPoint);
  // Typed text goes to the focused input field; submit ends its edit.
  void textInput(std::string_view utf8);
  void submitText();

  // The topmost hit target under the point (a graphic with raycastTarget, or a selectable widget
  // on an object that has no graphic), or null.
  Component* hitTest(Vec2 screenPoint) const;
  // The widget a press at the point would operate (the hit target's own or nearest parent
  // selectable), or null.
  Selectable* selectableAt(Vec2 screenPoint) const;
  bool isPointerOverUi(Vec2 screenPoint) const { return hitTest(screenPoint) != nullptr; }

  // Every enabled widget (graphics and selectables) on active objects of active canvases,
  // bottom first: canvases by sort order (ties in creation order), then hierarchy order.
  std::vector<Component*> widgetsInDrawOrder() const;
  // The widget's rect on screen, from the layout of its object and its parents.
  PixelRect screenRectOf(const Component& widget) const;
  // Every label is drawn this many times its font size (the player's text size); 1 by default,
  // kept within 0.5..3. Boxes keep their size: a longer text wraps within its box.
  float textScale() const { return textScale_; }
  void setTextScale(float scale) { textScale_ = std::clamp(scale, 0.5f, 3.0f); }
  PixelRect screenRectOf(const GameObject& object) const;
  InputField* focusedInputField() const { return focused_.get(); }

  // The keyboard selection, or null.
  Selectable* selected() const { return selected_.get(); }
  // Selects a widget for the keys (null clears); an unreachable one is still taken and replaced
  // by the first reachable widget at the next key.
  void setSelected(Selectable* selectable);
  // The selection to highlight on screen: only while the keys are in use.
  Selectable* highlighted() const { return keyboardMode_ ? selected_.get() : nullptr; }
  bool keyboardMode() const { return keyboardMode_; }
  void navigate(NavDirection direction);
  // Presses the selected widget as Return does.
  void submitSelected();
  // The widgets the keys can reach now, in reading order.
  std::vector<Selectable*> reachableSelectables() const;
  // Moves the typing focus; the field that loses it ends its edit. Null clears the focus.
  void setFocusedInputField(InputField* field);

 private:
  void collect(const GameObject& object, std::vector<Component*>& out) const;
  void readInput();
  void readNavigationKeys(const class Input& input);
  bool reachable(Selectable& s) const;
  Selectable* firstPick(const std::vector<Selectable*>& reachable) const;
  Engine& engine_;
  float textScale_ = 1;
  int hookId_ = 0;
  std::map<int, Ref<Selectable>> pressed_;
  Ref<InputField> focused_;
  Ref<Selectable> selected_;
  bool keyboardMode_ = false;
};

}  // namespace hunter
