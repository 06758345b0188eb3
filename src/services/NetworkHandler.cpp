/*
 * Sends one request on behalf of a callback behaviour and reports the outcome to it. seturl picks
 * the address, Package checks for a connection, and send starts the download and a sequence on the
 * callback that waits for the reply. The sequence belongs to the callback, not to this handler.
 */
#include "services/NetworkHandler.h"

#include "platform/log.h"
#include "services/HttpService.h"
#include "services/UtilsSdk.h"
#include "services/WendamoAds.h"
#include "services/Wendamolocal.h"

namespace hunter {
namespace {

// Enough of a reply to recognise it in the log, without copying a whole file there.
constexpr std::size_t kLoggedBodyCharacters = 200;

// Parameters are copied into the coroutine frame: the handler itself may be gone by the time the
// reply arrives.
Sequence waitForReply(Ref<FabloraNetworkHandlerDelegate> callback, std::string url, HttpService& service,
                      HttpService::Ticket ticket) {
  // Once the reply has been taken, the guard's cancel finds no ticket and does nothing.
  HttpRequestGuard request(service, ticket);
  co_await waitUntil([&request] { return request.done(); });
  // Looked up only after the wait, since the behaviour may have gone meanwhile.
  FabloraNetworkHandlerDelegate* target = callback.get();
  const std::optional<HttpResult> result = request.take();
  if (!target || !result) co_return;
  if (!result->ok) {
    UtilsSdk::Log(result->error);
    // A download that worked still counts as a failure when its text contains "site-info".
    target->NetworkCallFailure(result->error);
  } else if (result->text().find("site-info") != std::string_view::npos) {
    UtilsSdk::Log("URL is: " + url);
    target->NetworkCallFailure("No Ad File Found");
  } else {
    UtilsSdk::Log(result->text().substr(0, kLoggedBodyCharacters));
    target->NetworkCallSuccess(result->text());
  }
}

}  // namespace

void NetworkHandler::seturl() {
  // For any other xmltype the url stays as it was.
  if (Wendamolocal::xmltype == Wendamolocal::kCatalogue) url = WendamoAds::UR;
  if (Wendamolocal::xmltype == Wendamolocal::kFallback) url = WendamoAds::AUR;
}

void NetworkHandler::Package(std::string_view) {
  if (UtilsSdk::isInternetConnected()) {
    send();
  } else {
    logInfo("Internet Not Available...");
  }
}

void NetworkHandler::send() {
  FabloraNetworkHandlerDelegate* target = callback_.get();
  if (!target) {
    logWarning("NetworkHandler: the callback behaviour is gone; the request to " + url + " is not sent");
    return;
  }
  HttpOptions options;
  options.connectTimeoutSeconds = kConnectTimeoutSeconds;
  options.totalTimeoutSeconds = kTimeoutSeconds;
  options.maxBodyBytes = kMaxBodyBytes;
  HttpService& service = target->engine().service<HttpService>();
  const HttpService::Ticket ticket = service.start(url, options);
  UtilsSdk::Log("URL is: " + url);
  target->startSequence("NetworkRequest", waitForReply(callback_, url, service, ticket));
  // The sequence holds its own copy of the callback. Clearing this one means that another send
  // without a new callback only logs a warning.
  callback_ = nullptr;
}

}  // namespace hunter
