/*
 * Passes requests from the game thread to one worker thread and the replies back, through lists
 * guarded by a single mutex. start() queues a request under a new ticket, run() feeds it to the
 * client and files the reply, and take() hands that reply out once. known_ decides whether a reply
 * is still wanted: take() and cancel() remove the ticket, and the worker drops replies for tickets
 * no longer in it.
 */
#include "services/HttpService.h"

#include <chrono>

#include "platform/log.h"

namespace hunter {
namespace {

bool isWebAddress(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return url.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
}

// How often the transfer thread looks at its sockets while something runs.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

}  // namespace

// The thread starts in the body, when the mutex and lists it uses at once have been built.
HttpService::HttpService(Engine&) { worker_ = std::thread([this] { run(); }); }

HttpService::~HttpService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The worker uses this object's members, so they must not be destroyed before it has returned.
  worker_.join();
}

HttpService::Ticket HttpService::start(std::string url, HttpOptions options) {
  std::lock_guard lock(mutex_);
  const Ticket ticket = nextTicket_++;
  known_[ticket] = true;
  if (!isWebAddress(url)) {
    HttpResult refused;
    refused.done = true;
    refused.error = "refusing to fetch \"" + url.substr(0, 200) + "\": only http and https addresses are fetched";
    logWarning(refused.error);
    // A refusal is filed as a finished reply, so the caller learns of it through isDone() and
    // take() like any other failure.
    finished_[ticket] = std::move(refused);
    return ticket;
  }
  starts_.push_back({ticket, std::move(url), options});
  wake_.notify_all();
  return ticket;
}

bool HttpService::isDone(Ticket ticket) const {
  std::lock_guard lock(mutex_);
  return finished_.count(ticket) != 0;
}

std::optional<HttpResult> HttpService::take(Ticket ticket) {
  std::lock_guard lock(mutex_);
  auto it = finished_.find(ticket);
  if (it == finished_.end()) return std::nullopt;
  HttpResult result = std::move(it->second);
  finished_.erase(it);
  known_.erase(ticket);
  return result;
}

void HttpService::cancel(Ticket ticket) {
  std::lock_guard lock(mutex_);
  if (!known_.erase(ticket)) return;
  // A finished request has nothing left to stop; one still queued or running has to be passed to
  // the worker.
  if (finished_.erase(ticket)) return;
  cancels_.push_back(ticket);
  wake_.notify_all();
}

std::size_t HttpService::pendingCount() const {
  std::lock_guard lock(mutex_);
  return known_.size();
}

void HttpService::run() {
  // The client lives and is used on this thread only. Without one, every request fails with why.
  std::optional<HttpClient> client;
  std::string unavailable;
  try {
    client.emplace();
  } catch (const std::exception& e) {
    unavailable = e.what();
  }
  std::map<Ticket, HttpRequestId> running;
  while (true) {
    std::vector<Start> starts;
    std::vector<Ticket> cancels;
    {
      std::unique_lock lock(mutex_);
      // The worker sleeps until woken only when nothing is running; otherwise it has to go on
      // polling its transfers.
      if (running.empty())
        wake_.wait(lock, [&] { return stopping_ || !starts_.empty() || !cancels_.empty(); });
      if (stopping_) return;
      // Swapping empties the shared lists in one short step, so the client is used without holding
      // the lock.
      starts.swap(starts_);
      cancels.swap(cancels_);
    }
    // Starts first, so a request cancelled before this thread saw it is stopped right away.
    if (!client) {
      std::lock_guard lock(mutex_);
      for (const Start& s : starts) {
        HttpResult failed;
        failed.done = true;
        failed.error = unavailable;
        // A ticket cancelled in the meantime gets no reply, as nobody would ever take it out of
        // finished_.
        if (known_.count(s.ticket)) finished_[s.ticket] = std::move(failed);
      }
      continue;
    }
    for (Start& s : starts) running[s.ticket] = client->get(std::move(s.url), s.options);
    for (Ticket ticket : cancels) {
      if (auto it = running.find(ticket); it != running.end()) {
        client->cancel(it->second);
        running.erase(it);
      }
    }
    client->poll();
    std::vector<std::pair<Ticket, HttpResult>> done;
    for (auto it = running.begin(); it != running.end();) {
      const HttpResult* result = client->result(it->second);
      if (result && result->done) {
        // The reply is copied before the client's request is cancelled, and collected here so the
        // lock is taken once for the whole batch.
        done.emplace_back(it->first, *result);
        client->cancel(it->second);
        it = running.erase(it);
      } else {
        ++it;
      }
    }
    if (!done.empty()) {
      std::lock_guard lock(mutex_);
      for (auto& [ticket, result] : done)
        if (known_.count(ticket)) finished_[ticket] = std::move(result);
    }
    if (!running.empty()) std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace hunter
