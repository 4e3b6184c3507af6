#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/AccountDevice.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::Wire {

// The account's devices; an item whose id or seen moments do not read is left out, a missing
// required member fails the whole answer.
std::optional<std::vector<AccountDevice>> devicesAnswer(base::ByteView body);
// The account key sealed for the web application, with the record to open ("recordId" only when
// there is one).
marlowgate::JSONObject handoverMake(const base::Bytes& sealedAccountKey, const base::Bytes& nonce,
                                    const std::optional<base::UUID>& recordID);
// The hand-over code; "expiresAt" must be there as text but is not used.
std::optional<std::string> handoverAnswer(base::ByteView body);

}  // namespace tallowmere::Wire
