/*
 * Runs each picture job on a detached thread: the bytes come from a size-checked file or from the
 * caller, go through decodeImage, and may then be written to a cache file. The job object is what
 * the worker and the polling thread share. The worker fills in the results first and sets done_
 * last, so a reader must check done() before touching them.
 */
#include "ads/ImageDecodeJob.h"

#include <fstream>
#include <span>
#include <system_error>
#include <thread>

namespace hunter {
namespace fs = std::filesystem;
namespace {

// Compares the size on disk with the limit before setting memory aside, so an oversized file is
// never loaded. On false, error holds the reason and bytes may already have been resized.
bool readLimited(const fs::path& file, std::size_t maxBytes, std::string& bytes, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = file.string() + " is not a readable file";
    return false;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > maxBytes) {
    error = ec ? file.string() + ": " + ec.message()
               : file.string() + " is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(maxBytes);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.resize(static_cast<std::size_t>(size));
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot read " + file.string();
    return false;
  }
  return true;
}

std::string writeBeside(const fs::path& file, const std::string& bytes) {
  fs::path temporary = file;
  // The thread id in the name is there to keep jobs that store the same file at the same time on
  // separate temporaries.
  temporary += ".part-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return "cannot write " + temporary.string();
    }
  }
  // The block above has closed the stream, so the file is complete before it takes its final name.
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return "cannot store " + file.string() + ": " + ec.message();
  }
  return {};
}

}  // namespace

std::shared_ptr<ImageDecodeJob> ImageDecodeJob::decodeFile(fs::path file, ImageLimits limits) {
  auto job = std::make_shared<ImageDecodeJob>();
  job->limits_ = limits;
  // The lambda holds its own copy of job, which keeps the object alive until run returns.
  std::thread([job, file = std::move(file)]() mutable { job->run({}, std::move(file), true, {}); }).detach();
  return job;
}

std::shared_ptr<ImageDecodeJob> ImageDecodeJob::decodeBytes(std::string bytes, ImageLimits limits, fs::path cacheFile) {
  auto job = std::make_shared<ImageDecodeJob>();
  job->limits_ = limits;
  std::thread([job, bytes = std::move(bytes), cacheFile = std::move(cacheFile)]() mutable {
    job->run(std::move(bytes), {}, false, std::move(cacheFile));
  }).detach();
  return job;
}

void ImageDecodeJob::run(std::string bytes, fs::path file, bool readFirst, fs::path cacheFile) {
  if (readFirst && !readLimited(file, limits_.maxBytes, bytes, result_.error)) {
    done_.store(true, std::memory_order_release);
    return;
  }
  if (bytes.size() > limits_.maxBytes) {
    result_.error = "the picture is " + std::to_string(bytes.size()) + " bytes, over the limit of " +
                    std::to_string(limits_.maxBytes);
  } else {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    result_ = decodeImage(std::span<const uint8_t>(data, bytes.size()), limits_.maxDimension);
    // Only bytes that decode are kept, so a cache file always holds a picture.
    if (result_.image && !cacheFile.empty()) cacheError_ = writeBeside(cacheFile, bytes);
  }
  // Must stay last: this release store pairs with the acquire in done(), so whoever sees true also
  // sees result_ and cacheError_.
  done_.store(true, std::memory_order_release);
}

}  // namespace hunter
