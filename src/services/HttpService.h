#pragma once
// The engine's one HTTP client for the service layer and the promotion icon: requests start at
// once and advance at the start of every frame, so game code waits for them in timed sequences
// without blocking a frame.
#include "platform/engine.h"
#include "platform/http.h"

namespace hunter {

class HttpService : public EngineService {
 public:
  explicit HttpService(Engine& engine);
  ~HttpService() override;
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  HttpClient& client() { return client_; }

 private:
  Engine& engine_;
  HttpClient client_;
  int hookId_ = 0;
};

// Cancels its request when it goes away, so a timed sequence that is stopped half-way (its object
// hidden or destroyed) does not leave a transfer running.
class HttpRequestGuard {
 public:
  HttpRequestGuard(HttpClient& client, HttpRequestId id) : client_(&client), id_(id) {}
  ~HttpRequestGuard() { client_->cancel(id_); }
  HttpRequestGuard(const HttpRequestGuard&) = delete;
  HttpRequestGuard& operator=(const HttpRequestGuard&) = delete;

  bool done() const { return client_->isDone(id_); }
  const HttpResult* result() const { return client_->result(id_); }

 private:
  HttpClient* client_;
  HttpRequestId id_;
};

}  // namespace hunter
