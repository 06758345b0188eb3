/*
 * Turns a URL into an id at once and into an HttpResult over later frames. get() puts a request in
 * a slot and adds its libcurl easy handle to the client's multi handle; poll() drives the handles,
 * receiveBody() gathers their bytes, and finish() stores the outcome, which stays in the slot
 * until cancel(). Body bytes are counted in heldBodyBytes_ as they arrive and taken off once, on
 * refusal, failure or cancel(). The client's state has no lock, so calls on one client must not
 * overlap between threads.
 */
#include "platform/http.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <curl/curl.h>

#include "platform/log.h"

namespace hunter {
namespace {

// A long because curl_easy_setopt is variadic and reads this option as a long.
constexpr long kMaxRedirects = 5;

// If the lambda throws, call_once leaves the flag unset, so the next client tries again.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("libcurl could not be initialised; HTTP requests are unavailable");
    }
  });
}

std::string secondsText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", value);
  return text;
}

// Rounds up so that a tiny positive timeout never becomes 0, which libcurl does not take as a
// short limit: 0.0002 s is 0.2 ms and gives 1.
long milliseconds(double seconds) { return static_cast<long>(std::ceil(seconds * 1000.0)); }

// The scheme of url in lower case, or empty when it has none.
std::string schemeOf(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme;
}

// Collects the response body and stops the transfer as soon as it grows past the limit, so an
// endless or compressed-bomb reply costs at most the limit in memory.
struct BodySink {
  std::string bytes;
  std::size_t limit = 0;
  bool overLimit = false;
  // The client's budget over all its requests, and what they hold of it.
  std::size_t* held = nullptr;
  std::size_t budget = 0;
  bool overBudget = false;
};

// libcurl calls this for each chunk while poll() runs. The checks subtract rather than add, so
// they cannot overflow, and they rely on bytes never exceeding limit and held never exceeding
// budget. With a budget of 100 and 90 held, 30 of them by this transfer, a chunk of 20 exceeds the
// 10 left: it is refused and held drops to 60.
size_t receiveBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t length = size * count;
  const auto refuse = [&](bool& flag) -> size_t {
    flag = true;
    // Given back at once, so another transfer in the same step is not refused for it.
    *sink->held -= sink->bytes.size();
    // A fresh string lets go of the memory, where clear() would keep the capacity. With bytes
    // empty, finish() and cancel() cannot subtract the same amount again.
    sink->bytes = std::string();
    return 0;  // anything but length aborts the transfer
  };
  if (length > sink->limit - sink->bytes.size()) return refuse(sink->overLimit);
  if (length > sink->budget - *sink->held) return refuse(sink->overBudget);
  sink->bytes.append(data, length);
  *sink->held += length;
  return length;
}

}  // namespace

// The easy handle keeps raw pointers to this object, its sink and its error buffer, so the object
// must stay in place until that handle is cleaned up.
struct HttpClient::Request {
  CURL* easy = nullptr;  // null once done
  HttpOptions options;
  HttpResult result;
  BodySink sink;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

HttpClient::HttpClient(std::size_t totalBodyBytes) : totalBodyBytes_(totalBodyBytes) {
  initCurlOnce();
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("libcurl could not create a transfer set; HTTP requests are unavailable");
}

HttpClient::~HttpClient() {
  // Easy handles must leave the set and be cleaned up before the multi handle goes; the requests
  // they point into are freed after this body, with slots_.
  for (Slot& slot : slots_) {
    if (slot.request && slot.request->easy) {
      curl_multi_remove_handle(multi_, slot.request->easy);
      curl_easy_cleanup(slot.request->easy);
    }
  }
  curl_multi_cleanup(multi_);
}

HttpRequestId HttpClient::get(std::string url, HttpOptions opts) {
  // Written as !(x > 0) so that NaN is rejected too. Throwing before a slot is taken means nothing
  // has to be undone.
  if (!(opts.connectTimeoutSeconds > 0) || !(opts.totalTimeoutSeconds > 0)) {
    throw std::invalid_argument("HttpClient::get(" + url +
                                "): connectTimeoutSeconds and totalTimeoutSeconds must be positive; a request "
                                "without a time limit could hang forever");
  }

  uint32_t index = 0;
  if (!freeSlots_.empty()) {
    // cancel() already raised this slot's generation, so ids from its earlier use no longer match.
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  // Allocated on its own so that growing slots_ moves only the pointer, not the request that
  // libcurl and callers of result() point to.
  slot.request = std::make_unique<Request>();
  Request& request = *slot.request;
  request.options = opts;
  request.sink.limit = opts.maxBodyBytes;
  request.sink.held = &heldBodyBytes_;
  request.sink.budget = totalBodyBytes_;
  const HttpRequestId id{index, slot.generation};

  const std::string scheme = schemeOf(url);
  // A refused URL still gets a valid id and keeps its slot until cancel(), so callers handle it
  // like any other failed request.
  if (scheme != "http" && scheme != "https") {
    request.result.done = true;
    request.result.error = "refusing to fetch \"" + url.substr(0, 200) + "\": only http and https URLs are allowed";
    logWarning(request.result.error);
    return id;
  }

  CURL* easy = curl_easy_init();
  if (!easy) {
    request.result.done = true;
    request.result.error = "libcurl could not create a transfer for " + url;
    logWarning(request.result.error);
    return id;
  }
  request.easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Lets poll() get from a finished easy handle back to its request.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A page asked for over https must not be handed over in the clear by a redirect.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(opts.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(opts.totalTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Hunter");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request.sink);
  // Refuse early when the server announces a body that is too large (0 would mean "no limit").
  if (opts.maxBodyBytes > 0) {
    // This works only when the size is known in advance; receiveBody() enforces the limit
    // otherwise.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opts.maxBodyBytes));
  }

  // The handle never joined the set, so it is cleaned up without being removed, and nulled so that
  // cancel() and the destructor leave it alone.
  if (const CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK) {
    curl_easy_cleanup(easy);
    request.easy = nullptr;
    request.result.done = true;
    request.result.error = std::string("libcurl could not start the request: ") + curl_multi_strerror(added);
    logWarning(request.result.error);
  }
  return id;
}

void HttpClient::poll() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Request* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
    // finish() removes the handle, which invalidates message, so the result code is passed by
    // value and message is not touched afterwards.
    if (request) finish(*request, message->data.result);
  }
}

void HttpClient::finish(Request& request, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  HttpResult& result = request.result;
  long status = 0;
  curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status);
  const std::string detail = request.errorBuffer[0] ? request.errorBuffer : curl_easy_strerror(code);
  const HttpOptions& opts = request.options;
  // Read before the body is moved out, for the accounting below: after 500 bytes, success
  // subtracts 500 - 500 = 0, while a timeout subtracts 500 - 0 = 500.
  const std::size_t received = request.sink.bytes.size();

  result.status = status;
  // The sink's flags are tested before the general codes because libcurl reports both refusals as
  // the same write error.
  if (code == CURLE_OK) {
    result.body = std::move(request.sink.bytes);
    result.ok = status >= 200 && status < 300;
    if (!result.ok) result.error = "HTTP " + std::to_string(status);
  } else if (request.sink.overBudget) {
    result.error = "all downloads together are over the limit of " + std::to_string(totalBodyBytes_) +
                   " bytes held at once";
  } else if (request.sink.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = "response body is larger than the limit of " + std::to_string(opts.maxBodyBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    result.error = "request timed out (limits: " + secondsText(opts.connectTimeoutSeconds) + " to connect, " +
                   secondsText(opts.totalTimeoutSeconds) + " in total): " + detail;
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    result.error = "more than " + std::to_string(kMaxRedirects) + " redirects: " + detail;
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    result.error = "only http and https are fetched, also when redirected: " + detail;
  } else if (code == CURLE_COULDNT_CONNECT) {
    result.error = "could not connect: " + detail;
  } else if (code == CURLE_COULDNT_RESOLVE_HOST) {
    result.error = "could not resolve the host: " + detail;
  } else {
    result.error = std::string(curl_easy_strerror(code)) + ": " + detail;
  }
  result.done = true;
  // What failed is dropped now; a body handed out stays held until the result is released.
  heldBodyBytes_ -= received - result.body.size();
  // A moved-from string has no guaranteed content; clearing it keeps cancel() from counting the
  // body twice.
  request.sink.bytes.clear();

  curl_multi_remove_handle(multi_, request.easy);
  curl_easy_cleanup(request.easy);
  request.easy = nullptr;
}

// After id {3, 1} is cancelled, slot 3 has generation 2, so the old id finds nothing even once the
// slot is reused.
HttpClient::Request* HttpClient::find(HttpRequestId id) const {
  if (!id.valid() || id.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[id.index];
  if (slot.generation != id.generation) return nullptr;
  return slot.request.get();
}

const HttpResult* HttpClient::result(HttpRequestId id) const {
  const Request* request = find(id);
  return request ? &request->result : nullptr;
}

bool HttpClient::isDone(HttpRequestId id) const {
  const HttpResult* found = result(id);
  return found && found->done;
}

void HttpClient::cancel(HttpRequestId id) {
  Request* request = find(id);
  if (!request) return;
  if (request->easy) {
    curl_multi_remove_handle(multi_, request->easy);
    curl_easy_cleanup(request->easy);
  }
  // The bytes are in the sink while running and in the body after success; after a failure both
  // are empty.
  heldBodyBytes_ -= request->sink.bytes.size() + request->result.body.size();
  Slot& slot = slots_[id.index];
  slot.request.reset();
  // Skip 0 on wrap-around: it marks ids that were never issued.
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(id.index);
}

std::size_t HttpClient::activeCount() const {
  std::size_t count = 0;
  for (const Slot& slot : slots_) {
    if (slot.request && !slot.request->result.done) ++count;
  }
  return count;
}

}  // namespace hunter
