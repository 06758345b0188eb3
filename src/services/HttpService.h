#pragma once
// The engine's HTTP downloads for the service layer and the promotion icon. Transfers run on a
// thread of their own, so receiving and unpacking a reply never costs the frame anything: the
// game thread only hands requests over and picks finished replies up, each under a short lock.
// Game code waits for a reply in a timed sequence.
//
// Only http and https addresses are fetched; anything else is refused at once, on the game
// thread. Each request keeps the time and size limits of its HttpOptions.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/http.h"

namespace hunter {

class HttpService : public EngineService {
 public:
  using Ticket = uint64_t;

  explicit HttpService(Engine& engine);
  ~HttpService() override;
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  Ticket start(std::string url, HttpOptions options);
  bool isDone(Ticket ticket) const;
  // The reply of a finished request, once; nothing while it runs or after it was taken.
  std::optional<HttpResult> take(Ticket ticket);
  // Stops the request if it still runs and forgets it.
  void cancel(Ticket ticket);
  // Requests handed over and not yet taken or cancelled.
  std::size_t pendingCount() const;

 private:
  struct Start {
    Ticket ticket;
    std::string url;
    HttpOptions options;
  };
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Start> starts_;
  std::vector<Ticket> cancels_;
  std::map<Ticket, HttpResult> finished_;
  std::map<Ticket, bool> known_;  // every ticket not yet taken or cancelled
  Ticket nextTicket_ = 1;
  bool stopping_ = false;
  std::thread worker_;
};

// Cancels its request when it goes away, so a timed sequence that is stopped half-way (its object
// hidden or destroyed) does not leave a transfer running.
class HttpRequestGuard {
 public:
  HttpRequestGuard(HttpService& service, HttpService::Ticket ticket) : service_(&service), ticket_(ticket) {}
  ~HttpRequestGuard() { service_->cancel(ticket_); }
  HttpRequestGuard(const HttpRequestGuard&) = delete;
  HttpRequestGuard& operator=(const HttpRequestGuard&) = delete;

  bool done() const { return service_->isDone(ticket_); }
  std::optional<HttpResult> take() { return service_->take(ticket_); }

 private:
  HttpService* service_;
  HttpService::Ticket ticket_;
};

}  // namespace hunter
