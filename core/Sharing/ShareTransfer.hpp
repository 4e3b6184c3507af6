#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Sharing/ShareClaimer.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/ShareUnreadable.hpp"

namespace tallowmere {

// Moves a share's sealed parts between this computer and the service, exactly as sealed, one
// request after another. Keeps no state.
namespace ShareTransfer {

using FetchFailure = std::variant<ServiceError, ShareUnreadable>;

// The request that creates the share on the service: the copy's ids, kind and ask, the optional
// addressee and wrapped key, each sealed part's name and size, and the claim token's hash.
ShareRequest request(const ShareCopy& copy, const std::optional<base::UUID>& recipientAccountID,
                     const std::optional<base::Bytes>& keyWrap);

// The sealed bytes of the copy's part that the address names; none for a name the copy lacks.
const base::Bytes* sealedFor(const ShareCopy& copy, const SharePartAddress& address);

// Creates the share, puts every part to the address the service gave for it, in the service's
// order, then commits. The first failure stops the run uncommitted and is given back; an address
// for a part the copy lacks is a bad answer.
[[nodiscard]] ServiceDone upload(const ShareCopy& copy, ServiceClient& service, const std::string& accessToken,
                                 const std::optional<base::UUID>& recipientAccountID,
                                 const std::optional<base::Bytes>& keyWrap);

// Downloads every listed part. A part the storage turns down, one larger than its listed size,
// a name listed twice, or a total past the copy limit is `ShareUnreadable`; reading stops at the
// size, so a storage that sends more never fills memory.
[[nodiscard]] std::expected<ShareClaimer::Parts, FetchFailure> fetch(const std::vector<SharePartAddress>& addresses,
                                                                     ServiceClient& service);

}  // namespace ShareTransfer

}  // namespace tallowmere
