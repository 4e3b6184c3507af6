#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceShares.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere::Wire {

// The bodies of the share calls. The share's id travels in paths only. A part address from an
// answer is taken only when it is https with a host.

// Requests.
marlowgate::JSONObject shareCreate(const ShareRequest& request);
// "shareSeals" only when there is at least one.
marlowgate::JSONObject shareWithdraw(bool keepMine, const std::vector<ShareDeletionSeal>& shareSeals);
// "receipt" and "agreeProof" only when given.
marlowgate::JSONObject shareClaim(const base::UUID& recordID, ShareAnswerWord answer,
                                  const std::optional<base::Bytes>& receipt, const base::Bytes& claimToken,
                                  const std::optional<base::Bytes>& agreeProof);
// One element of a withdrawal's or a tombstone's "shareSeals".
marlowgate::JSONObject shareSeal(const ShareDeletionSeal& seal);

// Answers. Each gives none for a body that is not its form.
// The upload addresses, each with the size the request gave its name (the first of a repeated
// name, 0 for a name the request lacks); none unless there is one address per request part.
std::optional<std::vector<SharePartAddress>> shareCreateAnswer(base::ByteView body, const ShareRequest& request);
// Read and dropped: true once "committedAt" is there.
bool shareCommitAnswer(base::ByteView body);
// None when any sent or claimed row does not convert.
std::optional<AccountShares> sharesListAnswer(base::ByteView body);
std::optional<ShareMoment> shareClaimAnswer(base::ByteView body);
// None when any row does not convert.
std::optional<std::vector<IncomingShare>> incomingSharesAnswer(base::ByteView body);
// A state outside the three words, or a part without a storage address, reads as none.
std::optional<ShareOpenedAnswer> shareOpenedAnswer(base::ByteView body);

// One listed row each: none as soon as a required value does not read, or an optional one is of
// another JSON type than text (the rule of every answer); an optional text that does not convert
// is left absent.
std::optional<SentShare> sentShare(const marlowgate::JSONObject& row);
std::optional<ClaimedShare> claimedShare(const marlowgate::JSONObject& row);
// Also none when a part's address does not read.
std::optional<IncomingShare> incomingShare(const marlowgate::JSONObject& row);

}  // namespace tallowmere::Wire
