#include "content/WantedPosters.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace hunter {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

void put(Image& img, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
  img.pixels[i] = c.r;
  img.pixels[i + 1] = c.g;
  img.pixels[i + 2] = c.b;
  img.pixels[i + 3] = 255;
}

void ellipse(Image& img, float cx, float cy, float rx, float ry, Rgb c) {
  for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
      float dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) put(img, x, y, c);
    }
}

void rect(Image& img, int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) put(img, x, y, c);
}

}  // namespace

Image drawWantedPoster(const std::string& name, const std::string& appearance, int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.channels = 4;
  img.pixels.assign(static_cast<size_t>(width) * height * 4, 255);
  size_t h = std::hash<std::string>{}(name);
  // Parchment with a little grain.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int grain = static_cast<int>((x * 7 + y * 13 + static_cast<int>(h % 97)) % 17) - 8;
      put(img, x, y, {static_cast<uint8_t>(222 + grain / 2), static_cast<uint8_t>(200 + grain / 2), static_cast<uint8_t>(150 + grain)});
    }
  Rgb ink{70, 45, 25};
  int b = std::max(4, width / 32);
  rect(img, 0, 0, width, b, ink);
  rect(img, 0, height - b, width, height, ink);
  rect(img, 0, 0, b, height, ink);
  rect(img, width - b, 0, width, height, ink);
  // A bar across the top where the word WANTED sits on the printed poster.
  rect(img, width / 8, height / 12, width * 7 / 8, height / 12 + height / 14, ink);
  // The animal: body, neck and head, legs, in a coat colour picked from the name.
  Rgb coat{static_cast<uint8_t>(90 + h % 80), static_cast<uint8_t>(60 + (h >> 8) % 60), static_cast<uint8_t>(30 + (h >> 16) % 40)};
  if (appearance == "wolf") coat = {static_cast<uint8_t>(110 + h % 50), static_cast<uint8_t>(110 + h % 50), static_cast<uint8_t>(115 + h % 50)};
  if (appearance == "boar") coat = {static_cast<uint8_t>(60 + h % 30), static_cast<uint8_t>(45 + h % 25), static_cast<uint8_t>(35 + h % 20)};
  float cx = width * 0.5f, cy = height * 0.58f;
  bool tall = appearance == "deer" || appearance == "doe";
  float bodyRx = width * 0.28f, bodyRy = height * (tall ? 0.09f : 0.11f);
  ellipse(img, cx, cy, bodyRx, bodyRy, coat);
  float legTop = cy + bodyRy * 0.6f, legLen = height * (tall ? 0.17f : 0.1f);
  for (float lx : {-0.8f, -0.45f, 0.45f, 0.8f})
    rect(img, static_cast<int>(cx + lx * bodyRx) - 3, static_cast<int>(legTop), static_cast<int>(cx + lx * bodyRx) + 3,
         static_cast<int>(legTop + legLen), coat);
  float headX = cx + bodyRx * 1.05f, headY = cy - bodyRy * (tall ? 1.8f : 0.6f);
  if (tall) rect(img, static_cast<int>(headX - 6), static_cast<int>(headY), static_cast<int>(headX + 6), static_cast<int>(cy), coat);
  ellipse(img, headX, headY, width * 0.07f, height * 0.045f, coat);
  if (appearance == "deer") {  // antlers
    Rgb antler{200, 180, 140};
    for (int i = 0; i < 5; ++i) {
      rect(img, static_cast<int>(headX - 12 - i * 3), static_cast<int>(headY - 14 - i * 5), static_cast<int>(headX - 9 - i * 3),
           static_cast<int>(headY - 9 - i * 5), antler);
      rect(img, static_cast<int>(headX + 6 + i * 3), static_cast<int>(headY - 14 - i * 5), static_cast<int>(headX + 9 + i * 3),
           static_cast<int>(headY - 9 - i * 5), antler);
    }
  }
  if (appearance == "boar") rect(img, static_cast<int>(headX + 8), static_cast<int>(headY + 2), static_cast<int>(headX + 16),
                                 static_cast<int>(headY + 5), Rgb{240, 235, 220});
  // Reward line at the bottom.
  rect(img, width / 5, height * 7 / 8, width * 4 / 5, height * 7 / 8 + height / 28, ink);
  return img;
}

std::shared_ptr<Sprite> wantedPosterSprite(const std::string& name, const std::string& appearance) {
  auto sprite = Sprite::create(std::make_shared<Texture>(drawWantedPoster(name, appearance)));
  if (sprite) sprite->name = "Wanted: " + name;
  return sprite;
}

}  // namespace hunter
