/*
 * Lays out the settings panel as three boxed columns and connects each control to the behaviour
 * that handles it. A Column keeps the position of the next row, so the order of the calls is the
 * order on screen, and the row helpers place a caption and a control and move that position down.
 * Most options go through OptionSlider or OptionToggle, which receive the option as data; sound,
 * quality, mouse sensitivity and key binding have behaviours of their own. Controls reach their
 * behaviour by operation name, so a renamed operation must be renamed in these strings too. The
 * appliers are built separately, on an object outside the panel.
 */
#include "content/SettingsPanel.h"

#include <cmath>

#include "content/UiBuild.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "platform/render_data.h"
#include "platform/ui.h"
#include "scenes/KeyRebindButton.h"
#include "scenes/OptionSlider.h"
#include "scenes/OptionToggle.h"
#include "scenes/Quality.h"
#include "scenes/SoundHelper.h"
#include "scenes/SoundSetting.h"
#include "scenes/TextSizeSetting.h"
#include "shooting/MouseLookSettings.h"
#include "shooting/MouseSensitivitySlider.h"

namespace hunter {
namespace {

const Color kGold{1, 0.85f, 0.3f, 1};
const Color kDim{0.78f, 0.82f, 0.76f, 1};
const Color kBox{0.03f, 0.05f, 0.04f, 0.85f};
constexpr float kColumnWidth = 390;
constexpr float kRow = 52;
// A column is 390 wide with margins of 18, so a control's place runs from x = 200 to 372. Rows are
// 52 apart and 40 high, which leaves 12 between them.
constexpr float kControlWidth = 172;

// A speaker, with sound waves when on and a cross when off.
std::shared_ptr<Sprite> speakerIcon(bool on) {
  const int n = 64;
  Image img;
  img.width = img.height = n;
  // Zero in all four channels leaves the background transparent; only painted pixels show.
  img.pixels.assign(static_cast<size_t>(n) * n * 4, 0);
  auto paint = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= n || y >= n) return;
    // Four bytes a pixel, row after row: x = 10, y = 2 starts at byte (2 * 64 + 10) * 4 = 552. All
    // four bytes become 255, opaque white.
    uint8_t* p = &img.pixels[(static_cast<size_t>(y) * n + x) * 4];
    p[0] = p[1] = p[2] = p[3] = 255;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distance from the middle row, so each shape is tested once and comes out mirrored above
      // and below it.
      const float cy = std::fabs(y - n / 2.0f);
      if (x >= 10 && x < 20 && cy < 8) paint(x, y);                   // the box
      // The half-height grows from 8 at x = 20, where it meets the box, to about 20 at x = 31.
      if (x >= 20 && x < 32 && cy < 8 + (x - 20) * 1.1f) paint(x, y);  // the cone
      // The waves are arcs around a point near the cone's mouth, with radii 14 and 23 and about
      // 3.6 pixels thick. The limit of 0.7 of the radius keeps them within some 44 degrees above
      // and below the horizontal.
      const float r = std::hypot(x - 30.0f, y - n / 2.0f);
      if (on && x > 36 && (std::fabs(r - 14) < 1.8f || std::fabs(r - 23) < 1.8f) && cy < r * 0.7f) paint(x, y);
      if (!on && x >= 38 && x <= 56 && (std::abs((x - 38) - static_cast<int>(cy + 9) + 9) <= 1.5f ||
                                         std::abs((x - 38) - (18 - static_cast<int>(cy + 9) + 9)) <= 1.5f) &&
          cy < 10)
        paint(x, y);
    }
  return Sprite::create(std::make_shared<Texture>(std::move(img)));
}

// A column under construction. The helpers take it by reference because row() moves `y`; a copy
// would leave the caller's position behind and the next row would land on the same place.
struct Column {
  Engine& e;
  GameObject& node;
  float y = -60;  // the next row, from the column's top

  // A row: the caption at the left; returns the top-left corner of the control's place, which
  // runs from there to the column's right margin (kControlWidth wide, 40 high). Widgets are placed
  // by their top-left corner under a top-left anchor.
  Vec2 row(const std::string& text) {
    Text& t = ui::label(e, text, node, ui::kTopLeft, {18, y}, {180, 40}, text, 20, kDim);
    t.alignment = TextAlignment::MiddleLeft;
    const Vec2 at{kColumnWidth - 18 - kControlWidth, y};
    // Seven rows fit the 440 high box: the seventh starts at -60 - 6 * 52 = -372 and ends at -412.
    // An eighth would end at -464, below the box.
    y -= kRow;
    return at;
  }
};

// `x` is the offset from the panel's middle. The callers use -415, 0 and 415, which leaves 25
// between columns 390 wide.
Column column(Engine& e, GameObject& panel, const char* name, const char* title, float x) {
  GameObject& node = ui::node(e, name, panel, ui::kTop, {x, -150}, {kColumnWidth, 440});
  node.addComponent<UiImage>().color = kBox;
  node.getComponent<UiImage>()->raycastTarget = false;
  ui::label(e, "Title", node, ui::kTop, {0, -24}, {kColumnWidth, 34}, title, 22, kGold).bold = true;
  return Column{e, node};
}

// The slider (108) and its value text (62), with 2 between them, fill the control's 172. `names`
// gives words to show for the values, as the text size does; it is left empty for the volumes.
Slider& optionSlider(Column& c, const std::string& caption, const options::IntOption& option,
                     std::vector<std::string> names = {}) {
  const Vec2 at = c.row(caption);
  // Lowering the 24 high slider by 8 centres it in the 40 high row.
  GameObject& node = ui::node(c.e, caption + " slider", c.node, ui::kTopLeft, {at.x, at.y - 8}, {108, 24});
  Slider& s = node.addComponent<Slider>();
  auto& o = node.addComponent<OptionSlider>();
  o.option = option;
  o.valueNames = std::move(names);
  Text& value = ui::label(c.e, caption + " value", c.node, ui::kTopLeft, {at.x + 110, at.y}, {62, 40}, "", 16);
  value.alignment = TextAlignment::MiddleRight;
  o.valueLabel = &value;
  // Connected last, when the option and the label are already set, so Apply can't be called on a
  // half-filled OptionSlider from here.
  s.onValueChanged.addOperationListener(&o, "Apply");
  return s;
}

void optionToggle(Column& c, const std::string& caption, const options::IntOption& option) {
  const Vec2 at = c.row(caption);
  // The 30 wide box ends at the control's right edge, and 5 down centres it in the row.
  GameObject& node = ui::node(c.e, caption + " toggle", c.node, ui::kTopLeft, {at.x + kControlWidth - 30, at.y - 5}, {30, 30});
  Toggle& t = node.addComponent<Toggle>();
  auto& o = node.addComponent<OptionToggle>();
  o.option = option;
  t.onValueChanged.addOperationListener(&o, "Apply");
}

void soundAndPicture(Engine& e, GameObject& panel) {
  Column c = column(e, panel, "SoundAndPicture", "SOUND & PICTURE", -415);
  // Sound on/off: the scene's sources, saved.
  auto& sound = panel.addComponent<SoundSetting>();
  // Both pictures are drawn here once and handed over, so a press needs no new drawing.
  sound.OnPicture = speakerIcon(true);
  sound.OffPicture = speakerIcon(false);
  Vec2 at = c.row("Sound");
  // The button is 4 higher than the row, so it starts 2 above it to stay centred.
  Button& toggle = ui::button(e, "SoundButton", c.node, ui::kTopLeft, {at.x + kControlWidth - 56, at.y + 2}, {56, 44}, "", Color{1, 1, 1, 1});
  toggle.onClick.addOperationListener(&sound, "Click_SoundOnOff");
  sound.SoundButton = &toggle.gameObject();

  // Graphics quality: three levels with a tick under the chosen one.
  auto& quality = panel.addComponent<Quality>();
  // Three buttons need more than the usual 172, so their holder starts 38 further left and is 210
  // wide, which keeps the right edge at 372.
  at = c.row("Graphics");
  GameObject& levels = ui::node(e, "Quality", c.node, ui::kTopLeft, {at.x - 38, at.y}, {210, 40});
  quality.qualityDlg = &levels;
  // Each entry pairs a button with its operation and, as a pointer to member, the Quality field
  // that takes its tick, so one loop can fill three different fields.
  const struct {
    const char* caption;
    const char* op;
    ObjectRef Quality::*tick;
  } buttons[] = {{"LOW", "lowClick", &Quality::lowTick},
                 {"MED", "mediumClick", &Quality::mediumTick},
                 {"HIGH", "highClick", &Quality::highTick}};
  float x = -70;
  for (const auto& b : buttons) {
    Button& button = ui::button(e, b.caption, levels, ui::kCentre, {x, 0}, {66, 40}, b.caption);
    // A smaller font for a button only 66 wide. The result is used unchecked, so this relies on
    // ui::button giving the button a Text child.
    button.gameObject().getComponentInChildren<Text>(true)->fontSize = 17;
    button.onClick.addOperationListener(&quality, b.op);
    // The button reaches 20 below its centre; a bar 5 high at -23 lies just under that edge.
    UiImage& tick = ui::image(e, std::string(b.caption) + " tick", levels, ui::kCentre, {x, -23}, {66, 5}, kGold);
    tick.raycastTarget = false;
    quality.*b.tick = &tick.gameObject();
    x += 70;
  }
  optionToggle(c, "Dynamic resolution", options::kDynamicResolution);
  // The listener's volume pair: one of the two shows, a press gives the other.
  at = c.row("Volume");
  Button& onBtn = ui::button(e, "OnBtn", c.node, ui::kTopLeft, {at.x + 32, at.y}, {140, 40}, "ON", Color{0.2f, 0.45f, 0.15f, 0.95f});
  // The caption tells the present state and the press gives the opposite, so ON calls SoundOff and
  // MUTED calls SoundOn.
  onBtn.onClick.addOperationListener(&quality, "SoundOff");
  Button& offBtn = ui::button(e, "OffBtn", c.node, ui::kTopLeft, {at.x + 32, at.y}, {140, 40}, "MUTED", Color{0.5f, 0.15f, 0.1f, 0.95f});
  offBtn.onClick.addOperationListener(&quality, "SoundOn");
  quality.OnBtn = &onBtn.gameObject();
  quality.OffBtn = &offBtn.gameObject();
  // Both buttons occupy the same place, so exactly one must be active. The listener's volume at
  // build time picks the first one shown: above 0 it is ON, at 0 it is MUTED.
  const bool audible = AudioListener::volume() > 0;
  onBtn.gameObject().setActive(audible);
  offBtn.gameObject().setActive(!audible);

  optionSlider(c, "Effects", options::kVolumeEffects);
  optionSlider(c, "Animals", options::kVolumeAnimals);
  optionSlider(c, "Interface", options::kVolumeInterface);
}

void aimAndKeys(Engine& e, GameObject& panel) {
  Column c = column(e, panel, "AimAndKeys", "AIM & KEYS", 0);
  for (bool scoped : {false, true}) {
    const Vec2 at = c.row(scoped ? "Aim (scope)" : "Aim");
    GameObject& node = ui::node(e, scoped ? "Scoped sensitivity" : "Sensitivity", c.node, ui::kTopLeft,
                                {at.x, at.y - 8}, {kControlWidth, 24});
    Slider& s = node.addComponent<Slider>();
    // Range and whole steps come before the listener is connected, so a value changed by this
    // setup doesn't reach Apply and overwrite the player's choice.
    s.setRange(static_cast<float>(mouseLook::kMinPercent), static_cast<float>(mouseLook::kMaxPercent));
    s.setWholeNumbers(true);
    auto& setting = node.addComponent<MouseSensitivitySlider>();
    setting.scoped = scoped;
    s.onValueChanged.addOperationListener(&setting, "Apply");
  }
  optionToggle(c, "Invert look", options::kInvertLook);
  for (const options::KeyOption& k : options::kKeys) {
    std::string caption(k.label);
    // Keeps the first letter and lowers the rest: a label FIRE gives "Fire key". The label must
    // not be empty, since substr(1) would throw. The cast to unsigned char is needed because
    // tolower is undefined for negative values.
    caption = std::string(1, caption[0]) + [&] {
      std::string rest = caption.substr(1);
      for (char& ch : rest) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return rest;
    }() + " key";
    const Vec2 at = c.row(caption);
    // The keyboard key, then the controller button.
    for (bool controller : {false, true}) {
      const std::string name = caption + (controller ? " pad button" : " button");
      // The pair is wider than a normal control: the key button covers x = 166 to 264 and the
      // controller button 270 to 386, inside the 390 wide column.
      const Vec2 place = controller ? Vec2{at.x + 70, at.y} : Vec2{at.x - 34, at.y};
      Button& b = ui::button(e, name, c.node, ui::kTopLeft, place, controller ? Vec2{116, 40} : Vec2{98, 40}, "");
      // Each button has its own KeyRebindButton, so a press listens for just this action on just
      // this device. The caption starts empty and the behaviour gets the Text to write to.
      auto& rebind = b.gameObject().addComponent<KeyRebindButton>();
      rebind.action = k.action;
      rebind.controller = controller;
      rebind.Label = b.gameObject().getComponentInChildren<Text>(true);
      b.onClick.addOperationListener(&rebind, "Listen");
    }
  }
}

void seeingAndHearing(Engine& e, GameObject& panel) {
  Column c = column(e, panel, "SeeingAndHearing", "SEEING & HEARING", 415);
  optionToggle(c, "Captions", options::kCaptions);
  optionToggle(c, "Colour-blind cues", options::kColourBlind);
  optionSlider(c, "Text size", options::kTextSize, {"normal", "large", "larger"});
  optionToggle(c, "Quick replay", options::kQuickReplay);
  // Placed from the column's current position, so it follows the last row when rows are added or
  // removed above it.
  Text& note = ui::label(e, "Note", c.node, ui::kTopLeft, {18, c.y - 10}, {kColumnWidth - 36, 90},
                         "Captions name the sounds that matter and where they came from. Quick replay shortens the "
                         "bullet camera.",
                         16, kDim);
  note.alignment = TextAlignment::UpperLeft;
}

}  // namespace

// Slots are 310 apart and centred as a group: 0 to 3 give x = -465, -155, 155 and 465. The number
// isn't checked; 4 would give 775.
Vec2 settingsBottomSlot(int slot) { return {-465.0f + 310.0f * static_cast<float>(slot), 48}; }

// Call this once for a panel: a second call would add another SoundSetting and Quality to it and
// lay new columns over the old ones.
void buildSettingsControls(Engine& e, GameObject& panel) {
  soundAndPicture(e, panel);
  aimAndKeys(e, panel);
  seeingAndHearing(e, panel);
}

void buildSettingsAppliers(Engine& e) {
  GameObject& o = e.createObject("Player settings");
  o.addComponent<SoundHelper>();
  // This Quality is given no buttons or ticks, unlike the one on the settings panel, so the class
  // has to cope with those references being empty.
  o.addComponent<Quality>();
  o.addComponent<TextSizeSetting>();
}

}  // namespace hunter
