#pragma once
// HTTP GET without blocking the frame: requests run on libcurl's multi interface and advance
// only when poll() is called, once per frame. Each request has time and size limits; only
// http and https are fetched, and redirects are followed a few times, to http and https only,
// and from https to https only. The bodies a client holds (bytes received, after decompression,
// by transfers in progress and results not yet released) share one budget, so many compressed
// replies at once cannot add up past it either.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hunter {

// A handle to one request. A handle whose request was cancelled, or that never came from
// get(), is stale: lookups with it return nothing.
struct HttpRequestId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never issued
  bool valid() const { return generation != 0; }
  friend bool operator==(const HttpRequestId&, const HttpRequestId&) = default;
};

struct HttpOptions {
  double connectTimeoutSeconds = 5;
  double totalTimeoutSeconds = 15;
  std::size_t maxBodyBytes = 8u * 1024u * 1024u;
};

struct HttpResult {
  bool done = false;
  bool ok = false;    // finished with a 2xx status
  long status = 0;    // HTTP status, 0 when no response arrived
  std::string body;   // the response bytes, filled in when the request is done
  std::string error;  // why it is not ok ("HTTP 404", "timed out ...", ...), empty when ok
  std::string_view text() const { return body; }
  std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(body.data()), body.size()}; }
};

class HttpClient {
 public:
  static constexpr std::size_t kDefaultTotalBodyBytes = 32u * 1024u * 1024u;
  explicit HttpClient(std::size_t totalBodyBytes = kDefaultTotalBodyBytes);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request; it makes progress in poll(). A URL that is not http or https gives a
  // request that is already done with an error. Throws std::invalid_argument if a timeout is
  // not positive, since such a request could never be given up.
  HttpRequestId get(std::string url, HttpOptions opts = {});
  // Call once per frame: moves every transfer as far as it can go without waiting, and
  // completes the finished ones.
  void poll();
  // The request's state, or nullptr for a stale id. The pointer stays valid until the request
  // is cancelled or the client destroyed.
  const HttpResult* result(HttpRequestId id) const;
  bool isDone(HttpRequestId id) const;
  // Stops the request if it is still running and forgets it, freeing its result; the id is
  // stale afterwards. Use it also to release a finished result you no longer need.
  void cancel(HttpRequestId id);
  // Requests started and not yet done.
  std::size_t activeCount() const;

 private:
  struct Request;
  struct Slot {
    uint32_t generation = 1;
    std::unique_ptr<Request> request;  // null while the slot is free
  };
  Request* find(HttpRequestId id) const;
  void finish(Request& request, int curlCode);

  void* multi_ = nullptr;  // CURLM*, kept out of the header
  std::size_t totalBodyBytes_;
  std::size_t heldBodyBytes_ = 0;  // received and not yet released, over every request
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
};

}  // namespace hunter
