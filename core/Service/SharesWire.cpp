/*
 * Translates between the share calls' typed values and their JSON. Outgoing values become a
 * request record, if they are not one already, and fieldsObject turns that into an object.
 * Incoming whole bodies go through recordAnswer and single parsed rows through answerRecord; what
 * cannot be read comes back as nullopt, or false for a commit. Wrapper records are opened here, so
 * callers get just the list, moment or share inside.
 */
#include "core/Service/SharesWire.hpp"

#include <map>

#include "base/EnumText.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

JSONObject shareCreate(const ShareRequest& request) { return fieldsObject(request); }

JSONObject shareSeal(const ShareDeletionSeal& seal) { return fieldsObject(seal); }

JSONObject shareWithdraw(bool keepMine, const std::vector<ShareDeletionSeal>& shareSeals) {
  return fieldsObject(ShareWithdrawRequest{keepMine, shareSeals});
}

JSONObject shareClaim(const base::UUID& recordID, ShareAnswerWord answer, const std::optional<base::Bytes>& receipt,
                      const base::Bytes& claimToken, const std::optional<base::Bytes>& agreeProof) {
  // The values are matched by position, so their order must stay that of ShareClaimRequest.
  // `receipt` and `agreeProof` share a type, and swapping them would still compile.
  return fieldsObject(ShareClaimRequest{recordID, answer, receipt, claimToken, agreeProof});
}

std::optional<std::vector<SharePartAddress>> shareCreateAnswer(base::ByteView body, const ShareRequest& request) {
  auto answer = recordAnswer<ShareUploads>(body);
  if (!answer) return std::nullopt;
  std::map<std::string, std::int64_t, std::less<>> sizes;
  for (const auto& part : request.parts) sizes.emplace(part.name, part.size);  // the first of a name wins
  std::vector<SharePartAddress> addresses;
  for (auto& upload : answer->uploads) {
    // The size comes from the request, matched by name, while the order stays the answer's. With
    // parts a (10) and b (20) requested and uploads b, a answered, the result is b with 20, then a
    // with 10. A name not requested gets size 0 and still counts towards the total compared below.
    auto size = sizes.find(upload.name);
    addresses.push_back({upload.name, size == sizes.end() ? 0 : size->second, std::move(upload.url)});
  }
  // A part left out (under an address that is not https) leaves the answer unusable.
  if (addresses.size() != request.parts.size()) return std::nullopt;
  return addresses;
}

// Reading the record is the whole test; its contents are dropped.
bool shareCommitAnswer(base::ByteView body) { return recordAnswer<ShareCommitted>(body).has_value(); }

std::optional<SentShare> sentShare(const JSONObject& row) { return answerRecord<SentShare>(row); }

std::optional<ClaimedShare> claimedShare(const JSONObject& row) { return answerRecord<ClaimedShare>(row); }

std::optional<IncomingShare> incomingShare(const JSONObject& row) { return answerRecord<IncomingShare>(row); }

std::optional<AccountShares> sharesListAnswer(base::ByteView body) { return recordAnswer<AccountShares>(body); }

std::optional<ShareMoment> shareClaimAnswer(base::ByteView body) {
  auto answer = recordAnswer<ShareClaimed>(body);
  if (!answer) return std::nullopt;
  return answer->claimedAt;
}

std::optional<std::vector<IncomingShare>> incomingSharesAnswer(base::ByteView body) {
  auto answer = recordAnswer<IncomingShares>(body);
  if (!answer) return std::nullopt;
  // Without std::move the list would be copied, since a member of a local is not moved implicitly
  // on return.
  return std::move(answer->shares);
}

std::optional<ShareOpenedAnswer> shareOpenedAnswer(base::ByteView body) {
  auto answer = recordAnswer<OpenedShareAnswer>(body);
  if (!answer) return std::nullopt;
  return std::move(answer->opened);
}

}  // namespace tallowmere::Wire
