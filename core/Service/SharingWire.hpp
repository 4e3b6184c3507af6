#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere::Wire {

// The bodies of the every-meeting agreement, account-terms and partners-file calls.

// Requests.
marlowgate::JSONObject sharingAsk(const base::UUID& accountID, const base::UUID& id, const base::Bytes& askProof,
                                  const std::string& askedAt);
// None for the changes that go without a body (decline, pause, resume). A stop carries the seal
// and its moment only when it deletes what was shared and a seal is given.
std::optional<marlowgate::JSONObject> sharingChange(const SharingChange& change,
                                                    const std::optional<MomentSeal>& agreementSeal);
marlowgate::JSONObject partnersWrite(const SealedBytes& sealed, std::int64_t baseRevision);

// Answers.
// None when "id", "state" or a present "accountId" does not read; every other value that does
// not read is left absent. The local fields keep their defaults.
std::optional<SharingAgreement> agreement(const marlowgate::JSONObject& object);
std::optional<SharingAgreement> agreementAnswer(base::ByteView body);
// None when any agreement does not read.
std::optional<std::vector<SharingAgreement>> agreementsAnswer(base::ByteView body);
// None also when a present "acceptedAt" is no moment.
std::optional<AccountTerms> accountTermsAnswer(base::ByteView body);
// A file whose ciphertext or nonce is absent or does not decode is none; and then, above
// revision 0, the answer is none too: a written file the client cannot read is never taken as
// the empty one, which the next write would put over every pin and agreement.
std::optional<PartnersRow> partnersAnswer(base::ByteView body);

}  // namespace tallowmere::Wire
