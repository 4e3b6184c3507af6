// The share calls of the HTTPS client, under "v1/shares".

#include "core/Service/HttpsShareCalls.hpp"
#include "core/Service/SharesWire.hpp"

namespace tallowmere {

namespace {

// The path of one share. Callers add "/commit" or "/claim", or use it bare to read or withdraw the
// share.
std::string shareCallsPath(const base::UUID& id) { return "v1/shares/" + Wire::idText(id); }

}  // namespace

ServiceResult<std::vector<SharePartAddress>> HttpsShareCalls::createShare(const std::string& accessToken,
                                                                          const ShareRequest& request) {
  // The answer is read against the request it belongs to, so the reader is a lambda and not a
  // plain Wire function. It holds the request by reference, which relies on the reader being run
  // before this method returns.
  return https_.call<std::vector<SharePartAddress>>(
      "POST", "v1/shares", Wire::shareCreate(request), accessToken,
      [&](const base::Bytes& body) { return Wire::shareCreateAnswer(body, request); });
}

// There is nothing to hand back on success, yet the answer is still read: one that
// shareCommitAnswer turns down becomes a bad answer and not a finished commit. An error from the
// request itself is passed on unchanged.
ServiceDone HttpsShareCalls::commitShare(const std::string& accessToken, const base::UUID& id) {
  auto answer = https_.send("POST", shareCallsPath(id) + "/commit", std::nullopt, accessToken);
  if (!answer) return std::unexpected(answer.error());
  if (!Wire::shareCommitAnswer(*answer)) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  return {};
}

// The same path as createShare; the HTTP method alone tells listing from creating.
ServiceResult<AccountShares> HttpsShareCalls::shares(const std::string& accessToken) {
  return https_.call<AccountShares>("GET", "v1/shares", std::nullopt, accessToken, Wire::sharesListAnswer);
}

// The DELETE carries a body, since keepMine and the seals have no place in the path. No reader is
// given, so success says nothing about what the answer held.
ServiceDone HttpsShareCalls::withdrawShare(const std::string& accessToken, const base::UUID& id, bool keepMine,
                                           const std::vector<ShareDeletionSeal>& shareSeals) {
  return https_.sendIgnoringAnswer("DELETE", shareCallsPath(id), Wire::shareWithdraw(keepMine, shareSeals),
                                   accessToken);
}

// The share's id goes in the path and the record's id in the body. An absent receipt or proof is
// handed to Wire::shareClaim as absent, not as empty bytes.
ServiceResult<ShareMoment> HttpsShareCalls::claimShare(const std::string& accessToken, const base::UUID& id,
                                                       const base::UUID& recordID, ShareAnswerWord answer,
                                                       const std::optional<base::Bytes>& receipt,
                                                       const base::Bytes& claimToken,
                                                       const std::optional<base::Bytes>& agreeProof) {
  return https_.call<ShareMoment>("POST", shareCallsPath(id) + "/claim",
                                  Wire::shareClaim(recordID, answer, receipt, claimToken, agreeProof), accessToken,
                                  Wire::shareClaimAnswer);
}

// The fixed word "incoming" stands where shareCallsPath puts an id.
ServiceResult<std::vector<IncomingShare>> HttpsShareCalls::incomingShares(const std::string& accessToken) {
  return https_.call<std::vector<IncomingShare>>("GET", "v1/shares/incoming", std::nullopt, accessToken,
                                                 Wire::incomingSharesAnswer);
}

// Both optionals are empty: no body and no access token. It is the one call of this class that
// takes no token, so it can be made without being signed in.
ServiceResult<ShareOpenedAnswer> HttpsShareCalls::share(const base::UUID& id) {
  return https_.call<ShareOpenedAnswer>("GET", shareCallsPath(id), std::nullopt, std::nullopt, Wire::shareOpenedAnswer);
}

}  // namespace tallowmere
