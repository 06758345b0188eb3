// The HUD layer on Dear ImGui (its SDL2 and OpenGL3 backends).
//  - Does: draw every widget of the frame (texts, images with their sprites and fill amounts,
//    sliders, buttons, toggles, input fields) at the rect UiSystem::screenRectOf gives, with the
//    canvas scale applied to font sizes; give widgets without pictures of their own a plain
//    default look; dim widgets that are not interactable; ring the keyboard selection.
//  - Does not: take input. ImGui never sees a pointer event here: the window feeds Input, and the
//    UiSystem hit-tests and presses the widgets, so buttons behave the same headless and windowed.
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app_services.h"
#include "platform/hud_picture_cells.h"
#include "platform/log.h"
#include "platform/render_gl_internal.h"
#include "platform/ui.h"

namespace hunter::gl {
namespace {

// Fonts are rasterised once at this size and scaled for each text.
constexpr float kAtlasPixels = 40;
constexpr const char* kRegularFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                         "/usr/share/fonts/TTF/DejaVuSans.ttf"};
constexpr const char* kBoldFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                      "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};
// Latin with its extensions, general punctuation (dashes, quotes, ellipsis) and the euro sign.
const ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};

ImFont* loadFont(ImFontAtlas& atlas, const char* const* paths, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::optional<std::string> bytes = AppServices::readFile(paths[i], 32u * 1024u * 1024u);
    if (!bytes || bytes->empty()) continue;
    // The atlas frees the font data with ImGui's allocator.
    void* data = IM_ALLOC(bytes->size());
    std::memcpy(data, bytes->data(), bytes->size());
    ImFontConfig config;
    config.FontDataOwnedByAtlas = true;
    config.OversampleH = 2;
    config.OversampleV = 1;
    if (ImFont* f = atlas.AddFontFromMemoryTTF(data, static_cast<int>(bytes->size()), kAtlasPixels, &config, kGlyphRanges))
      return f;
  }
  return nullptr;
}

ImU32 toImColor(const Color& c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)));
}

struct Box {
  ImVec2 min, max;  // ImGui pixels, origin top-left
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

Box toBox(const PixelRect& r, float screenHeight) {
  return {{r.x, screenHeight - (r.y + r.height)}, {r.x + r.width, screenHeight - r.y}};
}

// The canvas that lays the widget out: the outermost one above it.
float canvasScale(const GameObject& object) {
  const Canvas* outer = nullptr;
  for (const GameObject* o = &object; o; o = o->parentObject())
    if (const Canvas* c = o->getComponent<Canvas>()) outer = c;
  return outer ? outer->scaleFactor() : 1.0f;
}

// The draw calls ImGui will make and the area its triangles cover (the HUD's overdraw).
void countDrawData(const ImDrawData& data, DrawCounts& counts) {
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    for (const ImDrawCmd& cmd : list.CmdBuffer) counts.draws += cmd.ElemCount > 0 ? 1 : 0;
    counts.triangles += list.IdxBuffer.Size / 3;
    counts.vertices += list.VtxBuffer.Size;
    for (int i = 0; i + 2 < list.IdxBuffer.Size; i += 3) {
      const ImVec2 a = list.VtxBuffer[list.IdxBuffer[i]].pos, b = list.VtxBuffer[list.IdxBuffer[i + 1]].pos;
      const ImVec2 c = list.VtxBuffer[list.IdxBuffer[i + 2]].pos;
      counts.pixels += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
  }
}

// Pictures drawn over at least this many pixels, magnified, are drawn by cells (see
// PictureCells): smaller ones cost too little to be worth the extra quads.
constexpr float kCellsFromPixels = 256.0f * 256.0f;
constexpr int kCellTexels = 4;

bool opaque(ImU32 color) { return ((color >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF; }

// Rects of one opaque colour filled by clearing them (a scissored clear writes what the blended
// rect would, without shading a pixel), in ImGui pixels of a frame `screenHeight` high.
struct OpaqueFill {
  ImU32 color;
  float screenHeight;
  std::vector<Box> rects;
};

void fillOpaque(const ImDrawList*, const ImDrawCmd* cmd) {
  const auto& fill = *static_cast<const OpaqueFill*>(cmd->UserCallbackData);
  const ImVec4 c = ImGui::ColorConvertU32ToFloat4(fill.color);
  glClearColor(c.x, c.y, c.z, c.w);
  glEnable(GL_SCISSOR_TEST);
  for (const Box& r : fill.rects) {
    // The pixels whose centres the rect holds, as OpenGL fills it: a centre on the left edge is
    // in, on the right edge out; in GL's upward rows a centre on the bottom edge (the rect's lower
    // edge here, where ImGui's rows run down) is in, on the top edge out.
    const int x0 = static_cast<int>(std::ceil(r.min.x - 0.5f)), x1 = static_cast<int>(std::ceil(r.max.x - 0.5f));
    const int y0 = static_cast<int>(std::floor(r.min.y + 0.5f)), y1 = static_cast<int>(std::floor(r.max.y + 0.5f));
    if (x1 <= x0 || y1 <= y0) continue;
    glScissor(x0, static_cast<int>(fill.screenHeight) - y1, x1 - x0, y1 - y0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

void stopBlending(const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }

bool hasOwnGraphic(const GameObject& object) { return object.getComponent<UiGraphic>() != nullptr; }

// Colour-tint transition of a selectable that cannot be used: greyed and half transparent.
Color tinted(const UiGraphic& g) {
  Color c = g.color;
  if (const Selectable* s = g.gameObject().getComponent<Selectable>(); s && !s->interactable)
    c *= Color(0.78f, 0.78f, 0.78f, 0.5f);
  return c;
}

// Whether `widget` paints every pixel of the frame in an opaque colour: a plain, untextured image
// at full opacity and full fill whose rect takes in the whole frame (a loading panel). A picture
// may hold see-through pixels, so a textured image never counts.
bool hidesFrame(const UiSystem& ui, const Component& widget, const FrameDescription& frame) {
  const auto* image = dynamic_cast<const UiImage*>(&widget);
  if (!image || (image->sprite && image->sprite->texture()) || tinted(*image).a < 1) return false;
  if (image->fillMethod != FillMethod::None && image->fillAmount() < 1) return false;
  const PixelRect r = ui.screenRectOf(widget);
  return r.x <= 0 && r.y <= 0 && r.x + r.width >= static_cast<float>(frame.width) &&
         r.y + r.height >= static_cast<float>(frame.height);
}

}  // namespace

std::optional<size_t> HudLayer::coveringWidget(const Engine& engine, const FrameDescription& frame) {
  const UiSystem* ui = engine.findService<UiSystem>();
  if (!ui) return std::nullopt;
  for (size_t i = frame.widgets.size(); i-- > 0;)
    if (hidesFrame(*ui, *frame.widgets[i], frame)) return i;
  return std::nullopt;
}

struct HudLayer::Impl {
  SDL_Window* window = nullptr;
  TextureCache& textures;
  ImGuiContext* context = nullptr;
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
  bool sdlBackend = false;
  bool glBackend = false;
  float screenHeight = 0;
  double realTime = 0;
  ImDrawList* list = nullptr;
  // What this frame's fill callbacks read while ImGui draws (the deque keeps their addresses).
  std::deque<OpaqueFill> fills;
  struct Cells {
    std::weak_ptr<Texture> owner;
    uint64_t revision = 0;
    PictureCells cells;
  };
  std::map<const Texture*, Cells> cells;

  Impl(SDL_Window* w, TextureCache& t) : window(w), textures(t) {}

  void fillRects(ImU32 color, std::vector<Box> rects);
  const PictureCells& cellsOf(const std::shared_ptr<Texture>& texture);
  bool drawByCells(const UiImage& image, ImTextureID texture, const Box& box, ImU32 color);

  void drawWidget(const UiSystem& ui, const Component& widget);
  void drawText(const Text& text, const Box& box, float scale);
  void drawImage(const UiImage& image, const Box& box);
  void drawRadial(ImTextureID texture, const Box& box, ImVec2 uv0, ImVec2 uv1, float fill, ImU32 color);
  void drawSlider(const Slider& slider, const Box& box, float scale);
  void drawToggle(const Toggle& toggle, const Box& box, float scale);
  void drawInputField(const InputField& field, const Box& box, float scale);
  void drawButton(const Button& button, const Box& box, float scale);
  void drawSelection(const UiSystem& ui, const Selectable& selected);
  bool fontPixelsFreed = false;
  void textLines(ImFont* font, float size, const std::string& text, const Box& box, TextAlignment align, ImU32 color,
                 bool wrap);
};

HudLayer::HudLayer(SDL_Window* window, TextureCache& textures) : impl_(std::make_unique<Impl>(window, textures)) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  impl_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The pointer belongs to the game (TouchControls shows, hides and locks it).
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  // The atlas is as tall as its glyphs need (1352 rows of 1024 here), not rounded up to 2048:
  // the unused rows would cost megabytes in the texture and in the pixels made for it.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  impl_->regular = loadFont(*io.Fonts, kRegularFonts, std::size(kRegularFonts));
  impl_->bold = loadFont(*io.Fonts, kBoldFonts, std::size(kBoldFonts));
  if (!impl_->regular) {
    logWarning("HUD: no DejaVu Sans font found (package fonts-dejavu-core); using ImGui's small built-in font");
    ImFontConfig config;
    config.SizePixels = 13;
    impl_->regular = io.Fonts->AddFontDefault(&config);
  }
  if (!impl_->bold) impl_->bold = impl_->regular;
  if (window) impl_->sdlBackend = ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());
  impl_->glBackend = ImGui_ImplOpenGL3_Init("#version 330 core");
  ready_ = impl_->glBackend;
  if (previous) ImGui::SetCurrentContext(previous);
}

HudLayer::~HudLayer() {
  if (!impl_->context) return;
  ImGui::SetCurrentContext(impl_->context);
  if (impl_->glBackend) ImGui_ImplOpenGL3_Shutdown();
  if (impl_->sdlBackend) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(impl_->context);
}

void HudLayer::draw(Engine& engine, const FrameDescription& frame, DrawCounts* counts) {
  if (!ready_ || frame.widgets.empty()) return;
  const UiSystem* ui = engine.findService<UiSystem>();
  if (!ui) return;
  ImGui::SetCurrentContext(impl_->context);
  ImGui_ImplOpenGL3_NewFrame();
  // The first frame uploads the font atlas; its pixels are not needed on this side after that
  // (tens of megabytes at the atlas's size).
  if (!impl_->fontPixelsFreed) {
    ImGui::GetIO().Fonts->ClearTexData();
    impl_->fontPixelsFreed = true;
  }
  if (impl_->sdlBackend) ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The HUD is laid out on the frame (RenderSettings' screen size), whatever the window says.
  io.DisplaySize = ImVec2(static_cast<float>(frame.width), static_cast<float>(frame.height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = std::max(engine.time().realDeltaTime(), 1e-4f);
  ImGui::NewFrame();
  impl_->list = ImGui::GetBackgroundDrawList();
  impl_->fills.clear();
  impl_->screenHeight = static_cast<float>(frame.height);
  impl_->realTime = engine.time().realTime();
  // What lies under an opaque widget over the whole frame would be painted over unseen.
  const size_t first = coveringWidget(engine, frame).value_or(0);
  for (size_t i = first; i < frame.widgets.size(); ++i) impl_->drawWidget(*ui, *frame.widgets[i]);
  if (const Selectable* s = ui->highlighted()) impl_->drawSelection(*ui, *s);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  if (counts) countDrawData(*data, *counts);
  ImGui_ImplOpenGL3_RenderDrawData(data);
  impl_->list = nullptr;
}

std::optional<ViewportRect> HudLayer::uncovered(const Engine& engine, const FrameDescription& frame) {
  const UiSystem* ui = engine.findService<UiSystem>();
  if (!ui) return std::nullopt;
  if (coveringWidget(engine, frame)) return ViewportRect{0, 0, 0, 0};
  std::optional<ViewportRect> open;
  for (const Component* widget : frame.widgets) {
    const auto* image = dynamic_cast<const UiImage*>(widget);
    if (!image || !image->preserveAspect || image->aspectBars.a < 1 || tinted(*image).a <= 0 || !image->sprite ||
        !image->sprite->texture())
      continue;
    const SpriteRect& sprite = image->sprite->rect();
    const PixelRect r = ui->screenRectOf(*widget);
    const auto width = static_cast<float>(frame.width), height = static_cast<float>(frame.height);
    if (sprite.width <= 0 || sprite.height <= 0 || r.width <= 0 || r.height <= 0 || r.x > 0 || r.y > 0 ||
        r.x + r.width < width || r.y + r.height < height)
      continue;
    // The picture's rect as drawImage fits it; the bars cover the rest of the image's box.
    const float aspect = sprite.width / sprite.height;
    float w = r.width, h = r.height;
    if (w / h > aspect) w = h * aspect; else h = w / aspect;
    const float x0 = std::max(0.0f, r.x + (r.width - w) * 0.5f), y0 = std::max(0.0f, r.y + (r.height - h) * 0.5f);
    const float x1 = std::min(width, x0 + w), y1 = std::min(height, y0 + h);
    if (open) {
      const float ox1 = std::min(open->x + open->width, x1), oy1 = std::min(open->y + open->height, y1);
      open->x = std::max(open->x, x0);
      open->y = std::max(open->y, y0);
      open->width = std::max(0.0f, ox1 - open->x);
      open->height = std::max(0.0f, oy1 - open->y);
    } else {
      open = ViewportRect{x0, y0, x1 - x0, y1 - y0};
    }
  }
  return open;
}

void HudLayer::Impl::drawWidget(const UiSystem& ui, const Component& widget) {
  const Box box = toBox(ui.screenRectOf(widget), screenHeight);
  if (box.width() <= 0 || box.height() <= 0) return;
  const float scale = canvasScale(widget.gameObject());
  if (const auto* t = dynamic_cast<const Text*>(&widget)) return drawText(*t, box, scale * ui.textScale());
  if (const auto* i = dynamic_cast<const UiImage*>(&widget)) return drawImage(*i, box);
  if (const auto* s = dynamic_cast<const Slider*>(&widget)) return drawSlider(*s, box, scale);
  if (const auto* t = dynamic_cast<const Toggle*>(&widget)) return drawToggle(*t, box, scale);
  if (const auto* f = dynamic_cast<const InputField*>(&widget)) return drawInputField(*f, box, scale);
  if (const auto* b = dynamic_cast<const Button*>(&widget)) return drawButton(*b, box, scale);
}

void HudLayer::Impl::textLines(ImFont* font, float size, const std::string& text, const Box& box, TextAlignment align,
                               ImU32 color, bool wrap) {
  if (text.empty() || size <= 0) return;
  struct Line {
    const char* begin;
    const char* end;
    float width;
  };
  std::vector<Line> lines;
  const char* p = text.c_str();
  const char* end = p + text.size();
  const float fontScale = size / font->FontSize;
  while (p <= end) {
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* paragraphEnd = newline ? newline : end;
    const char* q = p;
    do {
      const char* lineEnd = wrap ? font->CalcWordWrapPositionA(fontScale, q, paragraphEnd, box.width()) : paragraphEnd;
      if (lineEnd == q && q < paragraphEnd) lineEnd = q + 1;  // a single glyph wider than the box
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0, q, lineEnd).x;
      lines.push_back({q, lineEnd, w});
      q = lineEnd;
      while (q < paragraphEnd && (*q == ' ' || *q == '\t')) ++q;
    } while (q < paragraphEnd);
    if (!newline) break;
    p = newline + 1;
  }
  const float total = size * static_cast<float>(lines.size());
  const int a = static_cast<int>(align);
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float y = row == 0 ? box.min.y : row == 1 ? box.min.y + (box.height() - total) * 0.5f : box.max.y - total;
  for (const Line& l : lines) {
    const float x = column == 0 ? box.min.x : column == 1 ? box.min.x + (box.width() - l.width) * 0.5f : box.max.x - l.width;
    list->AddText(font, size, ImVec2(std::floor(x), std::floor(y)), color, l.begin, l.end);
    y += size;
  }
}

void HudLayer::Impl::drawText(const Text& text, const Box& box, float scale) {
  const Color c = tinted(text);
  if (c.a <= 0) return;
  textLines(text.bold ? bold : regular, static_cast<float>(text.fontSize) * scale, text.text, box, text.alignment,
            toImColor(c), true);
}

void HudLayer::Impl::drawImage(const UiImage& image, const Box& box) {
  const Color c = tinted(image);
  if (c.a <= 0) return;
  const ImU32 color = toImColor(c);
  ImTextureID texture = nullptr;
  ImVec2 uv0(0, 0), uv1(1, 1);
  Box b = box;
  if (image.sprite && image.sprite->texture()) {
    const Sprite& s = *image.sprite;
    const auto tw = static_cast<float>(s.texture()->width()), th = static_cast<float>(s.texture()->height());
    texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(textures.get(s.texture())));
    // Sprite rects count rows from the bottom; the texture's first row is the picture's top.
    uv0 = ImVec2(s.rect().x / tw, 1 - (s.rect().y + s.rect().height) / th);
    uv1 = ImVec2((s.rect().x + s.rect().width) / tw, 1 - s.rect().y / th);
    if (image.preserveAspect && s.rect().width > 0 && s.rect().height > 0) {
      const float aspect = s.rect().width / s.rect().height;
      float w = b.width(), h = b.height();
      if (w / h > aspect) w = h * aspect; else h = w / aspect;
      const ImVec2 centre((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f);
      b = {{centre.x - w * 0.5f, centre.y - h * 0.5f}, {centre.x + w * 0.5f, centre.y + h * 0.5f}};
      if (image.aspectBars.a > 0) {
        const ImU32 bars = toImColor(image.aspectBars);
        const Box sides[] = {{box.min, ImVec2(b.min.x, box.max.y)},                      // left
                             {ImVec2(b.max.x, box.min.y), box.max},                      // right
                             {ImVec2(b.min.x, box.min.y), ImVec2(b.max.x, b.min.y)},     // top
                             {ImVec2(b.min.x, b.max.y), ImVec2(b.max.x, box.max.y)}};    // bottom
        if (opaque(bars)) {
          fillRects(bars, std::vector<Box>(std::begin(sides), std::end(sides)));
        } else {
          for (const Box& side : sides) list->AddRectFilled(side.min, side.max, bars);
        }
      }
    }
  }
  const float fill = image.fillAmount();
  switch (image.fillMethod) {
    case FillMethod::None: break;
    case FillMethod::Horizontal:  // from the left
      b.max.x = b.min.x + b.width() * fill;
      uv1.x = uv0.x + (uv1.x - uv0.x) * fill;
      break;
    case FillMethod::Vertical:  // from the bottom
      b.min.y = b.max.y - b.height() * fill;
      uv0.y = uv1.y + (uv0.y - uv1.y) * fill;
      break;
    case FillMethod::Radial360: return drawRadial(texture, b, uv0, uv1, fill, color);
  }
  if (fill <= 0 && image.fillMethod != FillMethod::None) return;
  if (texture && image.fillMethod == FillMethod::None && uv0.x == 0 && uv0.y == 0 && uv1.x == 1 && uv1.y == 1 &&
      drawByCells(image, texture, b, color))
    return;
  if (texture)
    list->AddImage(texture, b.min, b.max, uv0, uv1, color);
  else
    list->AddRectFilled(b.min, b.max, color);
}

void HudLayer::Impl::fillRects(ImU32 color, std::vector<Box> rects) {
  fills.push_back({color, screenHeight, std::move(rects)});
  list->AddCallback(&fillOpaque, &fills.back());
}

const PictureCells& HudLayer::Impl::cellsOf(const std::shared_ptr<Texture>& texture) {
  for (auto it = cells.begin(); it != cells.end();) it = it->second.owner.expired() ? cells.erase(it) : std::next(it);
  Cells& entry = cells[texture.get()];
  if (entry.owner.lock() != texture || entry.revision != texture->revision()) {
    entry.owner = texture;
    entry.revision = texture->revision();
    entry.cells = PictureCells::of(texture->image(), kCellTexels);
  }
  return entry.cells;
}

// A large picture drawn by runs of cells: the see-through ones not at all, the opaque ones
// without blending (what they write is what blending them would), the rest as usual. False when
// the picture is not worth it (small, shrunk, or with no clear or opaque cell).
bool HudLayer::Impl::drawByCells(const UiImage& image, ImTextureID texture, const Box& b, ImU32 color) {
  const std::shared_ptr<Texture>& t = image.sprite->texture();
  const auto tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  if (b.width() * b.height() < kCellsFromPixels || b.width() < tw || b.height() < th) return false;
  const PictureCells& grid = cellsOf(t);
  if (!grid.worthCells()) return false;
  const auto x = [&](int texel) { return b.min.x + b.width() * (static_cast<float>(texel) / tw); };
  const auto y = [&](int texel) { return b.min.y + b.height() * (static_cast<float>(texel) / th); };
  const auto quad = [&](const PictureCells::Run& r) {
    list->AddImage(texture, ImVec2(x(r.x0), y(r.y0)), ImVec2(x(r.x1), y(r.y1)),
                   ImVec2(static_cast<float>(r.x0) / tw, static_cast<float>(r.y0) / th),
                   ImVec2(static_cast<float>(r.x1) / tw, static_cast<float>(r.y1) / th), color);
  };
  const std::vector<PictureCells::Run> runs = grid.runs();
  const bool covers = opaque(color);
  if (covers) {
    list->AddCallback(&stopBlending, nullptr);
    for (const PictureCells::Run& r : runs)
      if (r.kind == PictureCells::Kind::Opaque) quad(r);
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  }
  for (const PictureCells::Run& r : runs)
    if (r.kind == PictureCells::Kind::Mixed || !covers) quad(r);
  return true;
}

void HudLayer::Impl::drawRadial(ImTextureID texture, const Box& box, ImVec2 uv0, ImVec2 uv1, float fill, ImU32 color) {
  // A clock-hand sweep from the top, clockwise, over the whole rect: a fan from the centre to
  // points on the rect's edge (corners included so the edges stay straight).
  if (fill <= 0) return;
  constexpr float kPi = 3.14159265f;
  std::vector<float> angles;  // radians, measured clockwise from straight up
  const float sweep = fill * 2 * kPi;
  for (int i = 0; i <= 64; ++i) angles.push_back(sweep * static_cast<float>(i) / 64);
  for (float corner : {0.25f, 0.75f, 1.25f, 1.75f})
    if (corner * kPi < sweep) angles.push_back(corner * kPi);
  std::sort(angles.begin(), angles.end());
  auto edgePoint = [&](float a, ImVec2& pos, ImVec2& uv) {
    const float dx = std::sin(a), dy = -std::cos(a);  // ImGui y grows downwards
    const float k = 0.5f / std::max(std::abs(dx), std::abs(dy));
    const float fx = 0.5f + dx * k, fy = 0.5f + dy * k;  // 0..1 across the rect, from its top-left
    pos = ImVec2(box.min.x + fx * box.width(), box.min.y + fy * box.height());
    uv = ImVec2(uv0.x + (uv1.x - uv0.x) * fx, uv0.y + (uv1.y - uv0.y) * fy);
  };
  const bool textured = texture != nullptr;
  if (textured) list->PushTextureID(texture);
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  const ImVec2 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
  const ImVec2 centreUv((uv0.x + uv1.x) * 0.5f, (uv0.y + uv1.y) * 0.5f);
  const int triangles = static_cast<int>(angles.size()) - 1;
  list->PrimReserve(triangles * 3, triangles * 3);
  for (int i = 0; i < triangles; ++i) {
    ImVec2 p0, p1, t0, t1;
    edgePoint(angles[static_cast<size_t>(i)], p0, t0);
    edgePoint(angles[static_cast<size_t>(i + 1)], p1, t1);
    list->PrimVtx(centre, textured ? centreUv : white, color);
    list->PrimVtx(p0, textured ? t0 : white, color);
    list->PrimVtx(p1, textured ? t1 : white, color);
  }
  if (textured) list->PopTextureID();
}

void HudLayer::Impl::drawSlider(const Slider& slider, const Box& box, float scale) {
  const GameObject& o = slider.gameObject();
  // A slider built of pictures (background, fill, handle) draws as those pictures.
  if (hasOwnGraphic(o) || !o.getComponentsInChildren<UiImage>().empty()) return;
  const bool vertical = slider.direction == SliderDirection::BottomToTop || slider.direction == SliderDirection::TopToBottom;
  const bool reversed = slider.direction == SliderDirection::RightToLeft || slider.direction == SliderDirection::TopToBottom;
  const float t = slider.normalizedValue();
  const float alpha = slider.interactable ? 1.0f : 0.5f;
  const float thickness = std::min(vertical ? box.width() : box.height(), 10 * scale);
  const ImVec2 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
  Box track = vertical ? Box{{centre.x - thickness * 0.5f, box.min.y}, {centre.x + thickness * 0.5f, box.max.y}}
                       : Box{{box.min.x, centre.y - thickness * 0.5f}, {box.max.x, centre.y + thickness * 0.5f}};
  list->AddRectFilled(track.min, track.max, toImColor({0.1f, 0.1f, 0.1f, 0.6f * alpha}), thickness * 0.5f);
  ImVec2 handle;
  Box filled = track;
  if (!vertical) {
    handle = ImVec2(reversed ? box.max.x - t * box.width() : box.min.x + t * box.width(), centre.y);
    (reversed ? filled.min.x : filled.max.x) = handle.x;
  } else {
    // BottomToTop grows upwards, which is towards smaller ImGui y.
    handle = ImVec2(centre.x, reversed ? box.min.y + t * box.height() : box.max.y - t * box.height());
    (reversed ? filled.max.y : filled.min.y) = handle.y;
  }
  list->AddRectFilled(filled.min, filled.max, toImColor({0.95f, 0.75f, 0.25f, 0.9f * alpha}), thickness * 0.5f);
  const float radius = std::max(thickness * 1.1f, 6 * scale);
  list->AddCircleFilled(handle, radius, toImColor({0.96f, 0.96f, 0.96f, alpha}), 24);
  list->AddCircle(handle, radius, toImColor({0.1f, 0.1f, 0.1f, 0.7f * alpha}), 24, 1.5f * scale);
}

void HudLayer::Impl::drawToggle(const Toggle& toggle, const Box& box, float scale) {
  const float alpha = toggle.interactable ? 1.0f : 0.5f;
  const float side = std::min(box.height(), box.width());
  const Box check{{box.min.x, box.min.y + (box.height() - side) * 0.5f},
                  {box.min.x + side, box.min.y + (box.height() + side) * 0.5f}};
  if (!hasOwnGraphic(toggle.gameObject())) {
    list->AddRectFilled(check.min, check.max, toImColor({0.95f, 0.95f, 0.95f, 0.9f * alpha}), 3 * scale);
    list->AddRect(check.min, check.max, toImColor({0.1f, 0.1f, 0.1f, 0.8f * alpha}), 3 * scale, 0, 1.5f * scale);
  }
  if (!toggle.isOn()) return;
  const ImVec2 points[] = {{check.min.x + side * 0.22f, check.min.y + side * 0.52f},
                           {check.min.x + side * 0.42f, check.min.y + side * 0.72f},
                           {check.min.x + side * 0.80f, check.min.y + side * 0.28f}};
  list->AddPolyline(points, 3, toImColor({0.15f, 0.55f, 0.15f, alpha}), 0, std::max(2.0f, side * 0.12f));
}

void HudLayer::Impl::drawInputField(const InputField& field, const Box& box, float scale) {
  const float alpha = field.interactable ? 1.0f : 0.5f;
  const bool ownLook = !hasOwnGraphic(field.gameObject());
  if (ownLook) {
    list->AddRectFilled(box.min, box.max, toImColor({0.97f, 0.97f, 0.97f, 0.95f * alpha}), 4 * scale);
    list->AddRect(box.min, box.max,
                  toImColor(field.isFocused() ? Color{0.95f, 0.7f, 0.2f, alpha} : Color{0.2f, 0.2f, 0.2f, 0.8f * alpha}),
                  4 * scale, 0, 1.5f * scale);
  }
  const float padding = 8 * scale;
  const float size = std::clamp(box.height() * 0.55f, 8.0f, 64.0f);
  const Box inner{{box.min.x + padding, box.min.y}, {box.max.x - padding, box.max.y}};
  const ImU32 color = toImColor(ownLook ? Color{0.08f, 0.08f, 0.08f, alpha} : Color{1, 1, 1, alpha});
  list->PushClipRect(box.min, box.max, true);
  textLines(regular, size, field.text(), inner, TextAlignment::MiddleLeft, color, false);
  // A blinking caret after the text while the field takes typing.
  if (field.isFocused() && std::fmod(realTime, 1.0) < 0.5) {
    const float w = regular->CalcTextSizeA(size, FLT_MAX, 0, field.text().c_str()).x;
    const float x = std::min(inner.min.x + w + 1, inner.max.x);
    const float cy = (box.min.y + box.max.y) * 0.5f;
    list->AddLine(ImVec2(x, cy - size * 0.5f), ImVec2(x, cy + size * 0.5f), color, std::max(1.0f, scale * 1.5f));
  }
  list->PopClipRect();
}

void HudLayer::Impl::drawButton(const Button& button, const Box& box, float scale) {
  if (hasOwnGraphic(button.gameObject())) return;
  const float alpha = button.interactable ? 1.0f : 0.5f;
  list->AddRectFilled(box.min, box.max, toImColor({0.22f, 0.24f, 0.2f, 0.85f * alpha}), 6 * scale);
  list->AddRect(box.min, box.max, toImColor({0.9f, 0.9f, 0.85f, 0.9f * alpha}), 6 * scale, 0, 1.5f * scale);
}

// A pulsing gold ring just outside the selected widget, over everything, so the keys' place
// is seen on any background.
void HudLayer::Impl::drawSelection(const UiSystem& ui, const Selectable& selected) {
  const Box box = toBox(ui.screenRectOf(selected), screenHeight);
  if (box.width() <= 0 || box.height() <= 0) return;
  const float scale = canvasScale(selected.gameObject());
  const float grow = 4 * scale;
  const float pulse = 0.75f + 0.25f * static_cast<float>(std::sin(realTime * 6.0));
  const ImVec2 lo(box.min.x - grow, box.min.y - grow), hi(box.max.x + grow, box.max.y + grow);
  list->AddRect(lo, hi, toImColor({0.05f, 0.05f, 0.05f, 0.8f}), 8 * scale, 0, 6 * scale);
  list->AddRect(lo, hi, toImColor({1.0f, 0.82f, 0.2f, pulse}), 8 * scale, 0, 3.5f * scale);
}

}  // namespace hunter::gl
