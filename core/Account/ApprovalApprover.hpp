#pragma once

#include <expected>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/Account/SRP6a.hpp"
#include "core/Account/X25519Key.hpp"

namespace tallowmere {

// The signed-in computer's side of the code exchange, one per approval request: it holds the SRP
// verifier of the code it showed, offers, checks the new computer's proof and seals the account key
// for it. Three wrong codes end it. A plain value; the caller owns its thread.
class ApprovalApprover {
 public:
  ApprovalApprover(const base::UUID& requestID, std::string code);

  const base::UUID& requestID() const { return requestID_; }
  const std::string& code() const { return code_; }
  int wrongCodes() const { return wrongCodes_; }
  bool isEnded() const { return wrongCodes_ >= DeviceApproval::maximumWrongCodes; }

  // A new B and X25519 key over the same code, salt and verifier; replaces an outstanding offer.
  std::expected<ApprovalOffer, DeviceApprovalError> offer();
  // The grant when M1 proves the code. Uses up the outstanding offer whatever the outcome (but for
  // `ended` at the start): a refused proof counts a wrong code (`wrongCode`, or `ended` on the
  // third); an unreadable public key is `malformed` and counts nothing.
  std::expected<ApprovalGrant, DeviceApprovalError> approve(base::ByteView srpM1, base::ByteView requesterSRPA,
                                                            base::ByteView requesterPublicKey,
                                                            const AccountKey& accountKey, const base::UUID& accountID);

 private:
  struct Current {
    SRPKeyPair srpKeys;
    X25519Key agreementKey;
  };

  base::UUID requestID_;
  std::string code_;
  int wrongCodes_ = 0;
  base::Bytes salt_;
  base::Bytes verifier_;
  std::optional<Current> current_;
};

}  // namespace tallowmere
