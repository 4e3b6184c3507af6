#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/Account/SRP6a.hpp"
#include "core/Account/X25519Key.hpp"

namespace tallowmere {

// The new computer's side of the code exchange: it proves it knows the code shown on the signed-in
// computer and opens the account key that computer seals for it. A plain value; every operation
// does 3072-bit arithmetic on the caller's thread.
class ApprovalRequester {
 public:
  ApprovalRequester();

  // Sent with the request (and A again after every retry).
  const base::Bytes& srpA() const { return srpKeys_.publicValue; }
  base::Bytes publicKey() const { return agreementKey_.publicKey(); }

  // M1 for the typed code against the offer; `malformed` for a code that is not six ASCII digits,
  // an empty salt or B, or a B the exchange refuses. A failure leaves an earlier proof in place.
  std::expected<base::Bytes, DeviceApprovalError> prove(std::string_view code, const base::UUID& requestID,
                                                        const ApprovalOffer& offer);
  // After a wrong code: new SRP keys, no proof. The X25519 key stays.
  void retry();
  // The account key of the grant; `keyMismatch` for whatever fails (no proof, a wrong M2, a seal
  // for another account or request, any length but 48 sealed or 32 opened bytes).
  std::expected<AccountKey, DeviceApprovalError> open(const ApprovalGrant& grant, const base::UUID& accountID,
                                                      const base::UUID& requestID) const;

 private:
  struct Proven {
    SRPSecret sharedSecret;
    base::Bytes m1;
    ApprovalOffer offer;
  };

  X25519Key agreementKey_;
  SRPKeyPair srpKeys_;
  std::optional<Proven> proven_;
};

}  // namespace tallowmere
