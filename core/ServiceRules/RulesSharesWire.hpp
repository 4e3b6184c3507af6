#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceShares.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Service/SyncObjects.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::RulesWire {

// The share calls' bodies from the double's side: requests read back, answers written as the
// client's readers take them.

std::optional<ShareRequest> shareCreateOf(base::ByteView body);

std::optional<ShareWithdrawRequest> shareWithdrawOf(base::ByteView body);

std::optional<ShareClaimRequest> shareClaimOf(base::ByteView body);

std::optional<PartnersWrite> partnersWriteOf(base::ByteView body);

std::optional<SharingAskRequest> sharingAskOf(base::ByteView body);
struct SharingChangeRequest {
  SharingChange change;
  std::optional<MomentSeal> agreementSeal;
  bool operator==(const SharingChangeRequest&) const = default;
};
// The change named by the path's last segment, with its body (none for the changes without one).
std::optional<SharingChangeRequest> sharingChangeOf(std::string_view verb, base::ByteView body);
marlowgate::JSONObject agreementAnswer(const SharingAgreement& agreement);
marlowgate::JSONObject agreementsAnswer(const std::vector<SharingAgreement>& agreements);
marlowgate::JSONObject accountTermsAnswer(const AccountTerms& terms);
marlowgate::JSONObject partnersAnswer(const PartnersRow& row);

marlowgate::JSONObject shareCreateAnswer(const std::vector<SharePartAddress>& uploads);
marlowgate::JSONObject shareCommitAnswer(ShareMoment committedAt);
marlowgate::JSONObject sharesListAnswer(const AccountShares& shares);
marlowgate::JSONObject shareClaimAnswer(ShareMoment claimedAt);
marlowgate::JSONObject incomingSharesAnswer(const std::vector<IncomingShare>& shares);
marlowgate::JSONObject shareOpenedAnswer(const ShareOpenedAnswer& opened);

}  // namespace tallowmere::RulesWire
