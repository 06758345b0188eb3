#pragma once
// Image decoding (PNG, JPEG and the other formats stb_image reads) into RGBA8 pixels, and PNG
// writing for screenshots and generated pictures. Decoding never throws: damaged or hostile
// bytes give an error text and no image.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hunter {

// Rows top to bottom, each pixel R, G, B, A (one byte each).
struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<uint8_t> pixels;
};

struct ImageDecodeResult {
  std::optional<Image> image;
  std::string error;  // empty when image is set
};

// Decodes to RGBA8 whatever the source layout. Images wider or taller than maxDimension are
// refused from the header alone, before any pixel memory is allocated.
ImageDecodeResult decodeImage(std::span<const uint8_t> bytes, int maxDimension = 8192);

// Writes an RGBA8 image as PNG. Returns false (with a logged warning) when the image is
// malformed or the file cannot be written.
bool writePng(const std::filesystem::path& path, const Image& image);

}  // namespace hunter
