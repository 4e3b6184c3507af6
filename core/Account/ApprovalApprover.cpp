/*
 * Answers a code exchange with SRP and X25519. The constructor derives a verifier from the code
 * and a random salt, `offer` makes fresh key pairs, and `approve` consumes them to check the proof
 * and seal the account key. Each `approve` therefore needs an `offer` before it, and the count of
 * wrong codes, which is never reset, finally closes both.
 */
#include "core/Account/ApprovalApprover.hpp"

#include "base/Random.hpp"
#include "core/Account/AESGCM.hpp"

namespace tallowmere {

ApprovalApprover::ApprovalApprover(const base::UUID& requestID, std::string code)
    : requestID_(requestID), code_(std::move(code)), salt_(base::randomBytes(16)) {
  verifier_ = DeviceApproval::srp().verifier(DeviceApproval::identity(requestID_), code_, salt_);
}

std::expected<ApprovalOffer, DeviceApprovalError> ApprovalApprover::offer() {
  if (isEnded()) return std::unexpected(DeviceApprovalError::ended);
  current_.emplace(Current{DeviceApproval::srp().serverKeys(verifier_), X25519Key::make()});
  return ApprovalOffer{salt_, current_->srpKeys.publicValue, current_->agreementKey.publicKey()};
}

std::expected<ApprovalGrant, DeviceApprovalError> ApprovalApprover::approve(base::ByteView srpM1,
                                                                            base::ByteView requesterSRPA,
                                                                            base::ByteView requesterPublicKey,
                                                                            const AccountKey& accountKey,
                                                                            const base::UUID& accountID) {
  if (isEnded()) return std::unexpected(DeviceApprovalError::ended);
  if (!current_) return std::unexpected(DeviceApprovalError::malformed);
  // Taking the offer out before checking anything means that one set of SRP keys answers at most
  // one guess.
  auto taken = std::move(*current_);
  current_.reset();

  const auto& srp = DeviceApproval::srp();
  auto secret = srp.serverSecret(requesterSRPA, taken.srpKeys, verifier_);
  std::optional<base::Bytes> m2;
  // When no secret comes out of the requester's value, `m2` stays empty and the attempt counts as
  // a wrong code too.
  if (secret)
    m2 = srp.checkClientProof(srpM1, DeviceApproval::identity(requestID_), salt_, requesterSRPA,
                              taken.srpKeys.publicValue, *secret);
  if (!m2) {
    ++wrongCodes_;
    // The count has already gone up here: with a limit of three, the first two refusals give
    // `wrongCode` and the third gives `ended`.
    return std::unexpected(isEnded() ? DeviceApprovalError::ended : DeviceApprovalError::wrongCode);
  }
  auto agreed = taken.agreementKey.sharedSecret(requesterPublicKey);
  if (!agreed) return std::unexpected(DeviceApprovalError::malformed);

  // The requester derives this key on its own side, so these inputs and the associated data below
  // must match those in `ApprovalRequester::open`.
  auto key = DeviceApproval::sealingKey(*secret, *agreed, requestID_);
  auto nonce = AESGCM::randomNonce();
  base::Bytes sealed;
  // With a 32-byte key and a 12-byte nonce sealing does not fail; were it to, nothing is granted.
  if (!AESGCM::sealAppending(key.view(), nonce, DeviceApproval::aad(accountID, requestID_), accountKey.bytes(), sealed))
    return std::unexpected(DeviceApprovalError::malformed);
  return ApprovalGrant{std::move(*m2), std::move(sealed), base::Bytes(nonce.begin(), nonce.end())};
}

}  // namespace tallowmere
