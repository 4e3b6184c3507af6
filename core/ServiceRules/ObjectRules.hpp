#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/ChangeFeed.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"

namespace tallowmere {

// The object store's rules that uploads, tombstones and recording commits share. Each runs inside
// the caller's hold of the double's lock and neither logs nor takes a lock.

// The base revision the client saw against the object stored under the key (none: never stored):
// another kind or record 400 "request.invalid"; a tombstone, another revision, or a base other
// than 0 for a new object 409 "sync.conflict".
ServiceDone checkBase(const RulesStored* existing, SyncObjectKind kind, const base::UUID& recordID,
                      std::int64_t baseRevision);

// A client's time text: 400 "request.invalid" when it is no internet date-time, 400
// "sync.clock_ahead" when it lies more than a day after the double's clock.
ServiceDone refuseAhead(std::string_view clientTime, RulesMoment now);
inline constexpr std::int64_t mostSecondsAhead = 86'400;

// The token of a storage address signed on `base` ("fake-storage://", or the loopback front's
// "https://127.0.0.1:<port>/storage/"): the rest of the address when it is one token of the
// base64url alphabet, else none. Read by hand, never by a URL parser (that would lower-case it).
std::optional<std::string> storageTokenOf(std::string_view address, std::string_view base);
// Whether the text can be such a token: one or more characters of the base64url alphabet.
bool isStorageToken(std::string_view token);

// Enters a new address in the signed table and answers its token (see SignedAddresses).
std::string signAddress(RulesDataTables& data, RulesSigned entry);

// The row as the service answers it: a live row with a new download address for its revision.
SyncObjectRow answerRow(RulesDataTables& data, SyncObjectRow row, const base::UUID& accountID,
                        const std::string& storageBase);

// The stored object a download address opens, with its body: of the address's account, still at
// the revision it was signed for; none for any other address.
const RulesStored* downloadTarget(const RulesDataTables& data, ChangeFeed& feed, const RulesSigned& address);

// The lower-case object id of the object key's kind: "transcripts|…" or "recordings|…".
std::string tableKeyOf(const SyncObjectRow& row);

}  // namespace tallowmere
