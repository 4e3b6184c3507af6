/*
 * Carries a share copy to the service and brings a share's sealed parts back. Going up, the share
 * is created, its parts are put to the addresses in the answer, and the commit closes the run.
 * Coming down, the parts are gathered by name under one size budget, and the first failure
 * discards what was already fetched.
 */
#include "core/Sharing/ShareTransfer.hpp"

#include <algorithm>
#include <map>

namespace tallowmere::ShareTransfer {

ShareRequest request(const ShareCopy& copy, const std::optional<base::UUID>& recipientAccountID,
                     const std::optional<base::Bytes>& keyWrap) {
  ShareRequest made{copy.shareID,
                    copy.manifest.shareKind,
                    copy.manifest.record,
                    copy.manifest.asksOngoing,
                    recipientAccountID,
                    keyWrap,
                    {},
                    {}};
  for (const auto& part : copy.parts) made.parts.push_back({part.name, static_cast<std::int64_t>(part.sealed.size())});
  // The request carries the token's hash, never the key or the token itself.
  const auto hash = copy.key.claimTokenHash(copy.shareID);
  made.claimTokenHash.assign(hash.begin(), hash.end());
  return made;
}

// The pointer leads into `copy` and is valid only while its parts stay unchanged.
const base::Bytes* sealedFor(const ShareCopy& copy, const SharePartAddress& address) {
  // Two parts of one name: the first bytes win.
  auto part = std::ranges::find(copy.parts, address.name, &ShareCopy::Part::name);
  return part == copy.parts.end() ? nullptr : &part->sealed;
}

ServiceDone upload(const ShareCopy& copy, ServiceClient& service, const std::string& accessToken,
                   const std::optional<base::UUID>& recipientAccountID, const std::optional<base::Bytes>& keyWrap) {
  auto addresses = service.shares().createShare(accessToken, request(copy, recipientAccountID, keyWrap));
  if (!addresses) return std::unexpected(addresses.error());
  for (const auto& address : *addresses) {
    const auto* sealed = sealedFor(copy, address);
    // The name comes from the service's answer, so it may match no part of this copy.
    if (!sealed) return std::unexpected(ServiceError(ServiceBadAnswer{}));
    if (auto put = service.objects().putObject(*sealed, address.url); !put) return put;
  }
  return service.shares().commitShare(accessToken, copy.shareID);
}

std::expected<ShareClaimer::Parts, FetchFailure> fetch(const std::vector<SharePartAddress>& addresses,
                                                       ServiceClient& service) {
  ShareClaimer::Parts parts;
  std::int64_t total = 0;
  for (const auto& address : addresses) {
    // Two addresses of one name would leave it open which bytes count.
    if (parts.contains(address.name) || address.size < 0 || address.size > ShareCopy::limit - total)
      return std::unexpected(ShareUnreadable{});
    // The check above compares with what is left of the limit, so no sum can overflow: with
    // 268,000,000 bytes fetched, a listed size of 435,456 passes and 435,457 is refused before its
    // download.
    auto bytes = service.objects().getObjectUpTo(address.url, address.size);
    if (!bytes) return std::unexpected(bytes.error());
    // The outer result holds a service failure, passed on as it is; an empty inner one means the
    // part could not be had within its size.
    if (!*bytes) return std::unexpected(ShareUnreadable{});
    // The bytes received are counted, not the listed size, and before the move below takes them
    // away.
    total += static_cast<std::int64_t>((*bytes)->size());
    parts.emplace(address.name, std::move(**bytes));
  }
  return parts;
}

}  // namespace tallowmere::ShareTransfer
