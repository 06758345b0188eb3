#include "services/HttpService.h"

namespace hunter {

HttpService::HttpService(Engine& engine) : engine_(engine) {
  // At frame start, so a request that finished is seen by this frame's sequences.
  hookId_ = engine_.addHook(FrameHook::FrameStart, [this] { client_.poll(); });
}

HttpService::~HttpService() { engine_.removeHook(hookId_); }

}  // namespace hunter
