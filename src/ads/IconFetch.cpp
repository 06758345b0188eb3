/*
 * Obtains one icon without blocking: the constructor starts a cache decode or a download, and
 * repeated poll() calls move it on to a sprite or an error. A download passes through request_ and
 * then job_, while a cached file starts at job_; the two are not held together. finish() and
 * show() set finished_, after which poll() just returns true.
 */
#include "ads/IconFetch.h"

#include "ads/PromoProduct.h"
#include "platform/app_services.h"
#include "platform/log.h"
#include "services/HttpService.h"
#include "services/UtilsSdk.h"

namespace hunter {
namespace {

constexpr float kPixelsPerUnit = 128;

}  // namespace

IconFetch::IconFetch(Engine& engine, std::string address, std::string product, IconFetchOptions options)
    : engine_(engine), address_(std::move(address)), product_(std::move(product)), options_(options) {
  // Without a usable cache name the icon is still downloaded, and the decode job later gets an
  // empty cache path.
  cacheFile_ = PromoProduct::cacheFile(engine_.app().dataDir(), product_);
  if (!cacheFile_) logDebug("Promotion icon: \"" + product_.substr(0, 64) + "\" is not a store name; its icon is not cached");
  if (cacheFile_ && AppServices::fileExists(*cacheFile_)) {
    readingCache_ = true;
    job_ = ImageDecodeJob::decodeFile(*cacheFile_, options_.limits);
  } else {
    startDownload();
  }
}

IconFetch::~IconFetch() = default;

void IconFetch::startDownload() {
  if (!UtilsSdk::isInternetConnected()) {
    finish("no network");
    return;
  }
  HttpOptions http;
  http.connectTimeoutSeconds = options_.connectSeconds;
  http.totalTimeoutSeconds = options_.totalSeconds;
  // The download is capped at the same byte limit as the decoder.
  http.maxBodyBytes = options_.limits.maxBytes;
  HttpService& service = engine_.service<HttpService>();
  request_ = std::make_unique<HttpRequestGuard>(service, service.start(address_, http));
}

bool IconFetch::poll() {
  if (finished_) return true;
  if (request_) {
    if (!request_->done()) return false;
    std::optional<HttpResult> result = request_->take();
    request_.reset();
    if (!result || !result->ok) {
      finish(result ? result->error : "the request was lost");
      return true;
    }
    std::string body = std::move(result->body);
    job_ = ImageDecodeJob::decodeBytes(std::move(body), options_.limits, cacheFile_.value_or(std::filesystem::path()));
    return false;
  }
  if (!job_ || !job_->done()) return false;
  std::shared_ptr<ImageDecodeJob> job = std::move(job_);
  // A cache problem is only logged; a decoded image is still shown.
  if (!job->cacheError().empty()) logWarning("Promotion icon: " + job->cacheError());
  if (job->result().image) {
    fromCache_ = readingCache_;
    show(std::move(*job->result().image));
    return true;
  }
  if (readingCache_) {
    // A cache file that no longer decodes is fetched again and replaced.
    logWarning("Promotion icon: the cached icon " + cacheFile_->string() + " does not decode (" + job->result().error +
               "); downloading it again");
    // Cleared before the download so that a second decode failure ends in finish() instead of
    // another retry, and a fresh icon is not reported as cached.
    readingCache_ = false;
    startDownload();
    // startDownload() finishes at once when there is no network, so the answer may already be
    // true.
    return finished_;
  }
  finish("the icon does not decode: " + job->result().error);
  return true;
}

void IconFetch::finish(std::string error) {
  error_ = std::move(error);
  finished_ = true;
}

void IconFetch::show(Image image) {
  auto texture = std::make_shared<Texture>(std::move(image));
  texture->name = product_;
  sprite_ = Sprite::create(texture, SpriteRect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
                           {0.5f, 0.5f}, kPixelsPerUnit);
  if (!sprite_) error_ = "the icon could not be made into a picture";
  finished_ = true;
}

}  // namespace hunter
