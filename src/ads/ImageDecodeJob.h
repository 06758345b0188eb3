#pragma once
// Reading and decoding a picture off the main thread, so a frame never waits on a decoder or a
// disk. A job runs on a thread of its own and is polled with done(); whoever starts it may drop
// it at any time (the thread finishes on its own and frees it).
//
// The thread touches nothing but the job: it does not log. Errors come back as text for the
// main thread to log.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/image.h"

namespace hunter {

struct ImageLimits {
  std::size_t maxBytes = 4u * 1024u * 1024u;
  int maxDimension = 4096;
};

class ImageDecodeJob {
 public:
  // Reads the file (refused when larger than limits.maxBytes) and decodes it.
  static std::shared_ptr<ImageDecodeJob> decodeFile(std::filesystem::path file, ImageLimits limits);
  // Decodes the bytes; when they decode and cacheFile is given, also stores them there unchanged
  // (written beside it first and renamed into place, so a reader never sees half a file).
  static std::shared_ptr<ImageDecodeJob> decodeBytes(std::string bytes, ImageLimits limits,
                                                     std::filesystem::path cacheFile = {});

  bool done() const { return done_.load(std::memory_order_acquire); }
  // Only after done(): the picture, or why there is none.
  ImageDecodeResult& result() { return result_; }
  // Only after done(): why the cache file could not be written; empty when it was, or when none
  // was asked for.
  const std::string& cacheError() const { return cacheError_; }

 private:
  void run(std::string bytes, std::filesystem::path file, bool readFirst, std::filesystem::path cacheFile);
  ImageLimits limits_;
  ImageDecodeResult result_;
  std::string cacheError_;
  std::atomic<bool> done_{false};
};

}  // namespace hunter
