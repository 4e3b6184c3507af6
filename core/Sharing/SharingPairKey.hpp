#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SymmetricKey.hpp"
#include "core/Sharing/HMACSHA256.hpp"

namespace tallowmere {

class ShareKeyPair;

// The key two partner accounts share for every-meeting sharing, and the proofs made with it. Both
// sides derive it from their own private key and the other's pinned public key: HKDF-SHA256 of the
// P-256 secret over "tallowmere/sharing/v1|<lower id>|<higher id>". Each word one side gives the
// other (an ask, an agreement, an acknowledgement, a deletion) is an HMAC-SHA256 under it, so the
// service can store and relay the words but neither make nor change them. Immutable; any thread.
class SharingPairKey {
 public:
  using Moment = std::chrono::system_clock::time_point;
  static constexpr std::size_t deletionSealCount = HMACSHA256::codeCount;

  // The deletion of one shared record: its share, the record's id on the sending account, and the
  // account that deletes.
  struct RecordDeletion {
    base::UUID shareID;
    base::UUID senderRecord;
    base::UUID by;
    bool operator==(const RecordDeletion&) const = default;
  };
  // Everything shared under one agreement; `sealedAt` exactly as it was sealed.
  struct AgreementDeletion {
    base::UUID id;
    base::UUID by;
    std::string sealedAt;
    bool operator==(const AgreementDeletion&) const = default;
  };
  // Everything of an account.
  struct AccountDeletion {
    base::UUID by;
    std::string sealedAt;
    bool operator==(const AccountDeletion&) const = default;
  };
  using Deletion = std::variant<RecordDeletion, AgreementDeletion, AccountDeletion>;

  // The agreement fails (the partner's key is no P-256 point).
  struct KeyAgreementFailure {
    bool operator==(const KeyAgreementFailure&) const = default;
  };

  [[nodiscard]] static std::expected<SharingPairKey, KeyAgreementFailure> make(const ShareKeyPair& own,
                                                                               const base::UUID& ownAccount,
                                                                               base::ByteView partnerPublic,
                                                                               const base::UUID& partnerAccount);

  base::ByteView bytes() const { return key_.view(); }
  // The two account ids in lower case, sorted, joined by "|".
  const std::string& pair() const { return pair_; }

  static std::string hex(base::ByteView bytes);
  // UTC with three digits of milliseconds and "Z"; finer parts are cut off, never rounded.
  static std::string momentText(Moment moment);

  static base::Bytes askMessage(const base::UUID& agreement, const base::UUID& asker, std::string_view askedAt);
  HMACSHA256::Code askProof(const base::UUID& agreement, const base::UUID& asker, Moment askedAt) const;
  bool verifiesAsk(base::ByteView proof, const base::UUID& agreement, const base::UUID& asker,
                   std::string_view askedAt) const;
  bool verifiesAsk(base::ByteView proof, const base::UUID& agreement, const base::UUID& asker, Moment askedAt) const;

  // An ask without a proof (a link share's) is named by its id in the proof's place.
  base::Bytes agreeMessage(const base::UUID& askID, const std::optional<base::Bytes>& askProof,
                           const base::UUID& agreer) const;
  HMACSHA256::Code agreeProof(const base::UUID& askID, const std::optional<base::Bytes>& askProof,
                              const base::UUID& agreer) const;
  bool verifiesAgreement(base::ByteView proof, const base::UUID& askID, const std::optional<base::Bytes>& askProof,
                         const base::UUID& agreer) const;

  base::Bytes ackMessage(base::ByteView agreeProof, const base::UUID& acker) const;
  HMACSHA256::Code ackProof(base::ByteView agreeProof, const base::UUID& acker) const;
  bool verifiesAck(base::ByteView proof, base::ByteView agreeProof, const base::UUID& acker) const;

  base::Bytes deletionMessage(const Deletion& deletion) const;
  HMACSHA256::Code deletionSeal(const Deletion& deletion) const;
  // A seal of any length but 32 is refused before anything is computed.
  bool verifiesDeletion(base::ByteView seal, const Deletion& deletion) const;

 private:
  SharingPairKey(SymmetricKey key, std::string pair) : key_(key), pair_(std::move(pair)) {}
  SymmetricKey key_;
  std::string pair_;
};

}  // namespace tallowmere
