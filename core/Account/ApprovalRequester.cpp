/*
 * Runs the new computer's side of the exchange: `prove` turns the typed code and an offer into a
 * proof, and `open` uses what `prove` kept to check the grant and recover the account key. Without
 * a kept proof `open` refuses, and `retry` drops it, so another `prove` must follow. The X25519
 * key stays the same across retries.
 */
#include "core/Account/ApprovalRequester.hpp"

#include <openssl/crypto.h>

#include "core/Account/AESGCM.hpp"

namespace tallowmere {

ApprovalRequester::ApprovalRequester()
    : agreementKey_(X25519Key::make()), srpKeys_(DeviceApproval::srp().clientKeys()) {}

std::expected<base::Bytes, DeviceApprovalError> ApprovalRequester::prove(std::string_view code,
                                                                         const base::UUID& requestID,
                                                                         const ApprovalOffer& offer) {
  if (!DeviceApproval::isWellFormed(code) || offer.salt.empty() || offer.srpB.empty())
    return std::unexpected(DeviceApprovalError::malformed);
  const auto& srp = DeviceApproval::srp();
  const auto identity = DeviceApproval::identity(requestID);
  auto secret = srp.clientSecret(identity, code, offer.salt, srpKeys_, offer.srpB);
  if (!secret) return std::unexpected(DeviceApprovalError::malformed);
  auto m1 = srp.clientProof(identity, offer.salt, srpKeys_.publicValue, offer.srpB, *secret);
  // `open` needs all three later: the secret and the proof to check the approver's answer, the
  // offer for its public key.
  proven_ = Proven{std::move(*secret), m1, offer};
  return m1;
}

void ApprovalRequester::retry() {
  // The public value changes with the pair, so the approver needs the new one along with the next
  // proof.
  srpKeys_ = DeviceApproval::srp().clientKeys();
  proven_.reset();
}

std::expected<AccountKey, DeviceApprovalError> ApprovalRequester::open(const ApprovalGrant& grant,
                                                                       const base::UUID& accountID,
                                                                       const base::UUID& requestID) const {
  const auto mismatch = std::unexpected(DeviceApprovalError::keyMismatch);
  if (!proven_) return mismatch;
  // The approver has to show that it reached the same SRP secret before its sealed bytes are
  // opened.
  if (!DeviceApproval::srp().checkServerProof(grant.srpM2, proven_->m1, srpKeys_.publicValue, proven_->sharedSecret))
    return mismatch;
  auto agreed = agreementKey_.sharedSecret(proven_->offer.publicKey);
  if (!agreed) return mismatch;
  // 32 bytes of key and 16 of tag make 48; a shorter box would put `first` and `last` below out of
  // range.
  if (grant.sealedAccountKey.size() != SymmetricKey::byteCount + AESGCM::tagCount) return mismatch;
  if (grant.nonce.size() != AESGCM::nonceCount) return mismatch;
  auto key = DeviceApproval::sealingKey(proven_->sharedSecret, *agreed, requestID);
  base::ByteView sealed = grant.sealedAccountKey;
  base::Bytes opened;
  const bool authentic =
      AESGCM::openAppending(key.view(), grant.nonce, DeviceApproval::aad(accountID, requestID),
                            sealed.first(SymmetricKey::byteCount), sealed.last(AESGCM::tagCount), opened);
  if (!authentic) return mismatch;
  auto accountKey = AccountKey::fromBytes(opened);
  // The wipe comes before the result is looked at, so it happens on both outcomes. A plain memset
  // on a buffer about to be freed could be optimised away.
  if (!opened.empty()) OPENSSL_cleanse(opened.data(), opened.size());
  if (!accountKey) return mismatch;
  return *accountKey;
}

}  // namespace tallowmere
