#pragma once
// One icon of the promotion: read from its cache file if there is a good one, else downloaded
// (bounded in bytes and time), decoded with size limits off the main thread, and stored in the
// cache when it decodes and its product name may name a file. Polled once per frame; each poll
// only looks at finished work, so it never stalls the frame.
#include <memory>
#include <optional>
#include <string>

#include "ads/ImageDecodeJob.h"
#include "platform/engine.h"
#include "platform/render_data.h"

namespace hunter {

class HttpRequestGuard;

struct IconFetchOptions {
  ImageLimits limits;
  double connectSeconds = 3;
  double totalSeconds = 10;
};

class IconFetch {
 public:
  IconFetch(Engine& engine, std::string address, std::string product, IconFetchOptions options);
  ~IconFetch();
  IconFetch(const IconFetch&) = delete;
  IconFetch& operator=(const IconFetch&) = delete;

  // Advances; true once finished, with sprite() set or error() saying why there is none.
  bool poll();
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  const std::string& error() const { return error_; }
  // Whether the picture came from the cache file without a download.
  bool fromCache() const { return fromCache_; }

 private:
  void startDownload();
  void finish(std::string error);
  void show(Image image);

  Engine& engine_;
  std::string address_;
  std::string product_;
  IconFetchOptions options_;
  std::optional<std::filesystem::path> cacheFile_;
  std::shared_ptr<ImageDecodeJob> job_;
  std::unique_ptr<HttpRequestGuard> request_;
  bool readingCache_ = false;
  bool finished_ = false;
  bool fromCache_ = false;
  std::shared_ptr<Sprite> sprite_;
  std::string error_;
};

}  // namespace hunter
