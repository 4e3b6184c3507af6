#include "base/Base64.hpp"
#include "base/HttpsAddress.hpp"
#include "packages/config/Ed25519.hpp"
#include "platform/Updates/FeedUpdater.hpp"

namespace tallowmere::platform {

// Both from the build's settings: a feed needs an https address and a key of the right size.
std::optional<UpdateFeedAddress> UpdateFeedAddress::ofThisBuild() {
  const std::string address = TALLOWMERE_UPDATE_FEED;
  const auto key = base::base64::decode(TALLOWMERE_UPDATE_PUBLIC_KEY);
  if (!base::isHttpsAddress(address) || !key || key->size() != marlowgate::ed25519::publicKeySize) return std::nullopt;
  return UpdateFeedAddress{address, *key};
}

}  // namespace tallowmere::platform
