/*
 * Checks image decoding and PNG writing by building PNG and JPEG bytes in memory with
 * stb_image_write and comparing what comes back from them. The two encoders share one callback
 * that collects stb's output in a string, so the decode tests need no sample files. Those tests
 * move from good input through damaged input to the size limit, and look at the two halves of one
 * result: an optional image and an error text. The write tests work in a temporary directory of
 * their own and decode the written file again to compare pixels.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/app_services.h"
#include "platform/log.h"

namespace hunter {
namespace {

namespace fs = std::filesystem;

// stb may hand over one encoded file in several calls, so each piece is appended rather than
// assigned. The context is the address of the encoder's local string.
void appendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// The size is multiplied as int before the cast, so width * height * 3 has to fit in an int.
std::vector<uint8_t> solidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 3));
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
  }
  return pixels;
}

// Quality 95 keeps the loss small enough for a narrow colour tolerance. A failed encode is
// recorded but does not stop the caller, which still gets whatever bytes were collected.
std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& rgb) {
  std::string out;
  EXPECT_TRUE(stbi_write_jpg_to_func(appendTo, &out, width, height, 3, rgb.data(), 95));
  return {out.begin(), out.end()};
}

// The last argument to stb is the row stride. Rows are packed without padding, so a 3-pixel RGBA
// row takes 12 bytes.
std::vector<uint8_t> encodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  std::string out;
  EXPECT_TRUE(stbi_write_png_to_func(appendTo, &out, width, height, channels, pixels.data(), width * channels));
  return {out.begin(), out.end()};
}

TEST(ImageDecode, JpegDecodesToRgbaWithApproximateColour) {
  const auto jpeg = encodeJpeg(40, 24, solidRgb(40, 24, 200, 40, 60));
  const ImageDecodeResult decoded = decodeImage(jpeg);
  ASSERT_TRUE(decoded.image) << decoded.error;
  EXPECT_TRUE(decoded.error.empty());
  const Image& image = *decoded.image;
  EXPECT_EQ(image.width, 40);
  EXPECT_EQ(image.height, 24);
  EXPECT_EQ(image.channels, 4);
  ASSERT_EQ(image.pixels.size(), 40u * 24u * 4u);
  // First, centre and last pixel. 40 * 12 + 20 is row 12, column 20, so pixel 500 starts at byte
  // 2000.
  for (size_t pixel : {size_t{0}, size_t{40 * 12 + 20}, size_t{40 * 24 - 1}}) {
    const uint8_t* p = &image.pixels[pixel * 4];
    EXPECT_NEAR(p[0], 200, 8) << "pixel " << pixel;
    EXPECT_NEAR(p[1], 40, 8) << "pixel " << pixel;
    EXPECT_NEAR(p[2], 60, 8) << "pixel " << pixel;
    EXPECT_EQ(p[3], 255) << "JPEG has no alpha, so it must decode opaque";
  }
}

TEST(ImageDecode, PngKeepsExactPixelsAndAlpha) {
  // 3x2, every pixel different, so a row/column mix-up or channel swap shows.
  const std::vector<uint8_t> rgba = {
      255, 0,   0,   255, 0,  255, 0,  128, 0,  0,   255, 0,
      10,  20,  30,  40,  50, 60,  70, 80,  90, 100, 110, 120,
  };
  // PNG is lossless, so the bytes must match exactly. The third pixel is blue with alpha 0, which
  // also shows that colour under full transparency is kept.
  const ImageDecodeResult decoded = decodeImage(encodePng(3, 2, 4, rgba));
  ASSERT_TRUE(decoded.image) << decoded.error;
  EXPECT_EQ(decoded.image->width, 3);
  EXPECT_EQ(decoded.image->height, 2);
  EXPECT_EQ(decoded.image->pixels, rgba);
}

TEST(ImageDecode, GreyPngIsExpandedToRgba) {
  const std::vector<uint8_t> grey = {0, 100, 200, 255};
  const ImageDecodeResult decoded = decodeImage(encodePng(2, 2, 1, grey));
  ASSERT_TRUE(decoded.image) << decoded.error;
  // The grey value is repeated in R, G and B and alpha is filled in as opaque: 100 becomes 100,
  // 100, 100, 255.
  const std::vector<uint8_t> expected = {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255};
  EXPECT_EQ(decoded.image->pixels, expected);
}

TEST(ImageDecode, DamagedInputGivesAnErrorAndNoImage) {
  const auto jpeg = encodeJpeg(64, 48, solidRgb(64, 48, 10, 200, 10));
  const auto png = encodePng(8, 8, 3, solidRgb(8, 8, 1, 2, 3));
  ASSERT_GT(jpeg.size(), 200u);

  // The first 20 bytes keep the JPEG signature, so the input is still recognised as a JPEG and has
  // to fail later, inside the decoder.
  std::vector<uint8_t> jpegGarbageAfterHeader(jpeg.begin(), jpeg.begin() + 20);
  jpegGarbageAfterHeader.insert(jpegGarbageAfterHeader.end(), 400, 0x55);
  std::vector<uint8_t> pngBadChunk = png;
  // Bytes 12 to 29 hold the IHDR type, its 13 data bytes and the first CRC byte. The signature in
  // bytes 0 to 7 stays intact, so the error must say damaged PNG and not unknown format.
  for (size_t i = 12; i < 30 && i < pngBadChunk.size(); ++i) pngBadChunk[i] ^= 0xA5;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* expectedFragment;
  };
  // Cutting 20 bytes off the PNG removes the 12-byte IEND chunk and the last 8 bytes of the chunk
  // before it.
  const std::vector<Case> cases = {
      {"jpeg truncated in the middle", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}, "damaged JPEG"},
      {"jpeg garbage after the header", jpegGarbageAfterHeader, "damaged JPEG"},
      {"png with a mangled header chunk", pngBadChunk, "damaged PNG"},
      {"png truncated", {png.begin(), png.begin() + png.size() - 20}, "damaged PNG"},
      {"plain text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG or JPEG image"},
      {"empty", {}, "no image data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageDecodeResult decoded = decodeImage(c.bytes);
    EXPECT_FALSE(decoded.image);
    EXPECT_NE(decoded.error.find(c.expectedFragment), std::string::npos) << decoded.error;
  }
}

TEST(ImageDecode, OversizedImageIsRefusedFromItsHeader) {
  const auto wide = encodePng(300, 2, 3, solidRgb(300, 2, 9, 9, 9));
  // One side over the limit is enough: 300 exceeds 256 although the height is only 2.
  const ImageDecodeResult refused = decodeImage(wide, 256);
  EXPECT_FALSE(refused.image);
  EXPECT_NE(refused.error.find("300x2"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("256"), std::string::npos) << refused.error;

  // The limit is on each side and inclusive, so the same bytes pass with a limit of 300.
  EXPECT_TRUE(decodeImage(wide, 300).image);

  // A header that claims 20000x10000 pixels with no data behind it must be refused without
  // trying to allocate 800 MB.
  std::vector<uint8_t> liar = encodePng(1, 1, 3, solidRgb(1, 1, 0, 0, 0));
  const size_t widthAt = 16;  // IHDR data follows the 8-byte signature and the chunk's length and type
  // PNG stores its numbers big-endian: k = 0 writes the width to bytes 16 to 19, k = 1 the height
  // to 20 to 23. 20000 becomes 00 00 4E 20. The chunk's CRC is not recomputed, yet the error must
  // still name the size.
  for (int k = 0; k < 2; ++k) {
    const uint32_t v = k == 0 ? 20000 : 10000;
    liar[widthAt + 4 * k + 0] = static_cast<uint8_t>(v >> 24);
    liar[widthAt + 4 * k + 1] = static_cast<uint8_t>(v >> 16);
    liar[widthAt + 4 * k + 2] = static_cast<uint8_t>(v >> 8);
    liar[widthAt + 4 * k + 3] = static_cast<uint8_t>(v);
  }
  const ImageDecodeResult huge = decodeImage(liar);
  EXPECT_FALSE(huge.image);
  EXPECT_NE(huge.error.find("20000x10000"), std::string::npos) << huge.error;
}

class ImageWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and afterwards
    // pattern holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "hunter-image-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ImageWrite, PngRoundTripsThroughTheFile) {
  Image image;
  image.width = 4;
  image.height = 3;
  // All 12 pixels differ and no value overflows a byte, the largest product being 11 * 20 = 220.
  // Pixel 0 has alpha 0 but a colour that must survive.
  for (int i = 0; i < 12; ++i) {
    image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(i * 20), static_cast<uint8_t>(255 - i), 7,
                                             static_cast<uint8_t>(i * 10)});
  }
  const fs::path file = dir_ / "shot.png";
  ASSERT_TRUE(writePng(file, image));
  const auto bytes = AppServices::readFile(file);
  ASSERT_TRUE(bytes);
  const ImageDecodeResult back =
      decodeImage({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
  ASSERT_TRUE(back.image) << back.error;
  EXPECT_EQ(back.image->width, 4);
  EXPECT_EQ(back.image->height, 3);
  EXPECT_EQ(back.image->pixels, image.pixels);
}

TEST_F(ImageWrite, MalformedImageIsNotWritten) {
  LogCapture log;
  Image shortPixels;
  shortPixels.width = 4;
  shortPixels.height = 4;
  // A 4x4 RGBA image needs 64 bytes and gets 10. The default Image is the other bad case, and each
  // refusal must log once.
  shortPixels.pixels.assign(10, 0);
  Image empty;
  for (const Image* image : {&shortPixels, &empty}) {
    EXPECT_FALSE(writePng(dir_ / "bad.png", *image));
  }
  EXPECT_FALSE(fs::exists(dir_ / "bad.png"));
  EXPECT_EQ(log.count("cannot write PNG"), 2);
}

}  // namespace
}  // namespace hunter
