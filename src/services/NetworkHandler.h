#pragma once
// One GET request of the service layer's configuration or catalogue file. The request's wait runs
// as a timed sequence on the callback behaviour, which hears NetworkCallSuccess(body) or
// NetworkCallFailure(why) when it ends; a handler serves one request.
//
// The reply is bounded: at most kMaxBodyBytes, kTimeoutSeconds in all, http and https only.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ref.h"
#include "services/FabloraNetworkHandlerDelegate.h"

namespace hunter {

class NetworkHandler {
 public:
  static constexpr std::size_t kMaxBodyBytes = 256u * 1024u;
  static constexpr double kConnectTimeoutSeconds = 3;
  static constexpr double kTimeoutSeconds = 10;

  explicit NetworkHandler(FabloraNetworkHandlerDelegate* callback) : callback_(callback) {}

  std::string url;

  // Picks the address by Wendamolocal::xmltype: 1 the catalogue address, 2 the fallback; any
  // other value keeps url as it is.
  void seturl();
  // Assigning the package sends the request when the platform reports a connection, otherwise
  // logs "Internet Not Available..." and sends nothing. The value itself is not used.
  void Package(std::string_view package);

 private:
  void send();
  Ref<FabloraNetworkHandlerDelegate> callback_;
};

}  // namespace hunter
