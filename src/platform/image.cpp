/*
 * Turns compressed image bytes into RGBA8 pixels, and pixels into a PNG file, both through the stb
 * libraries' in-memory calls. Decoding goes from cheap checks to costly ones (length, header, size
 * limit, full decode), and the first that fails fills the error text and returns with no image.
 * Writing checks the pixel buffer against the stated size, encodes into a string and hands that to
 * the file write.
 */
#include "platform/image.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/app_services.h"
#include "platform/log.h"

namespace hunter {
namespace {

// Building a std::string from a null pointer is undefined, so a missing reason becomes fixed text.
std::string failureReason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "unknown reason";
}

// Named from the file's signature, because stb_image tries every decoder in turn and its failure
// reason can come from one that does not apply.
std::string_view formatName(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) return "PNG";
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "JPEG";
  return {};
}

// Callback for stb_image_write: `context` is the string that writePng passes in, and a further
// call adds to what is already there.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

ImageDecodeResult decodeImage(std::span<const uint8_t> bytes, int maxDimension) {
  ImageDecodeResult result;
  if (bytes.empty()) {
    result.error = "no image data (0 bytes)";
    return result;
  }
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    result.error = "image data of " + std::to_string(bytes.size()) + " bytes is too large to decode";
    return result;
  }
  const int length = static_cast<int>(bytes.size());

  // Read the header first so a hostile file cannot make us allocate a huge pixel buffer.
  int width = 0, height = 0, sourceChannels = 0;
  const std::string_view format = formatName(bytes);
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &sourceChannels)) {
    if (format.empty()) {
      result.error = "not a PNG or JPEG image (" + failureReason() + ")";
    } else {
      result.error = "damaged " + std::string(format) + " image: unreadable header (" + failureReason() + ")";
    }
    return result;
  }
  if (width <= 0 || height <= 0) {
    result.error = "image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return result;
  }
  // At the default limit of 8192 the largest picture accepted needs 8192 * 8192 * 4 bytes, which
  // is 256 MiB.
  if (width > maxDimension || height > maxDimension) {
    result.error = "image is " + std::to_string(width) + "x" + std::to_string(height) +
                   " pixels, over the limit of " + std::to_string(maxDimension) + " on either side";
    return result;
  }

  int decodedWidth = 0, decodedHeight = 0;
  // The final 4 makes stb_image expand the source layout to four bytes per pixel. sourceChannels
  // still receives the file's own count, which is why channels is set to 4 below and not copied
  // from it.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &decodedWidth, &decodedHeight, &sourceChannels, 4);
  if (!pixels) {
    const std::string what = format.empty() ? std::string("image") : std::string(format) + " image";
    result.error = "damaged " + what + ": the data is corrupt or ends early (decoder: " + failureReason() + ")";
    return result;
  }
  Image image;
  image.width = decodedWidth;
  image.height = decodedHeight;
  image.channels = 4;
  const size_t count = static_cast<size_t>(decodedWidth) * static_cast<size_t>(decodedHeight) * 4;
  // Copied because the buffer belongs to stb_image and has to go back through stbi_image_free.
  image.pixels.assign(pixels, pixels + count);
  stbi_image_free(pixels);
  result.image = std::move(image);
  return result;
}

bool writePng(const std::filesystem::path& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.channels < 1 || image.channels > 4) {
    logWarning("cannot write PNG " + path.string() + ": image is " + std::to_string(image.width) + "x" +
               std::to_string(image.height) + " with " + std::to_string(image.channels) + " channels");
    return false;
  }
  // The encoder gets a bare pointer and reads this many bytes from it, so a shorter vector must be
  // refused here.
  const size_t expected =
      static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * static_cast<size_t>(image.channels);
  if (image.pixels.size() != expected) {
    logWarning("cannot write PNG " + path.string() + ": it has " + std::to_string(image.pixels.size()) +
               " pixel bytes, a " + std::to_string(image.width) + "x" + std::to_string(image.height) + "x" +
               std::to_string(image.channels) + " image needs " + std::to_string(expected));
    return false;
  }
  // Encode in memory, then replace the file atomically so a crash never leaves half a picture.
  std::string encoded;
  // The last argument is the distance between rows in bytes; rows are packed, so 100 RGBA pixels
  // give 400.
  if (!stbi_write_png_to_func(appendBytes, &encoded, image.width, image.height, image.channels,
                              image.pixels.data(), image.width * image.channels)) {
    logWarning("cannot write PNG " + path.string() + ": encoding failed");
    return false;
  }
  return AppServices::writeFileAtomic(path, encoded);
}

}  // namespace hunter
