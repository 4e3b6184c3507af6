#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/SealedBytesWireFields.hpp"
#include "core/Service/SharingState.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The values of the every-meeting agreement, account-terms and partners-file calls.

using SharingMoment = std::chrono::system_clock::time_point;

// One every-meeting agreement as this account sees it on the service. The words of each side
// carry proofs made with the two partners' pair key; the service only relays them.
struct SharingAgreement {
  using State = SharingState;
  // Who did something, seen from this account; `accountDeletion` marks a stop that an account's
  // deletion caused.
  enum class Actor { me, them, accountDeletion };

  // One account's words; the ask's time is kept as the very text its proof covers.
  struct Side {
    std::optional<base::Bytes> askProof;
    std::optional<std::string> askedAtText;
    std::optional<base::Bytes> agreeProof;
    std::optional<base::UUID> agreeAskID;
    std::optional<base::Bytes> ackProof;
    std::optional<base::Bytes> ackAgreeProof;
    bool operator==(const Side&) const = default;

    static constexpr std::tuple wireFields{
        Wire::wireField("askProof", &Side::askProof),     Wire::wireField("askedAt", &Side::askedAtText),
        Wire::wireField("agreeProof", &Side::agreeProof), Wire::wireField("agreeAskId", &Side::agreeAskID),
        Wire::wireField("ackProof", &Side::ackProof),     Wire::wireField("ackAgreeProof", &Side::ackAgreeProof)};
  };

  base::UUID id;
  std::optional<base::UUID> accountID;  // the other account, when the service names it
  State state = State::asked;
  std::optional<Actor> askedBy;
  std::optional<Actor> pausedBy;
  std::optional<Actor> stoppedBy;
  bool sharedDeleted = false;
  std::int64_t sent = 0;
  std::int64_t received = 0;
  std::optional<SharingMoment> askedAt;
  std::optional<SharingMoment> agreedAt;
  std::optional<SharingMoment> pausedAt;
  std::optional<SharingMoment> stoppedAt;
  Side mine;
  Side theirs;
  // The seal that came with a stop deleting what was shared, with the moment text it covers.
  std::optional<MomentSeal> stopSeal;

  // Never sent: the mirroring of agreements decides these for the library's views.
  bool askVerified = false;
  bool agreedWaiting = false;
  bool askPutAway = false;

  bool operator==(const SharingAgreement&) const = default;

  // What the service says of it; the stop's seal travels as two members, and only together.
  static constexpr std::tuple wireFields{
      Wire::wireField("id", &SharingAgreement::id),
      Wire::wireField("accountId", &SharingAgreement::accountID, Wire::mustConvert),
      Wire::wireField("state", &SharingAgreement::state),
      Wire::wireField("askedBy", &SharingAgreement::askedBy),
      Wire::wireField("pausedBy", &SharingAgreement::pausedBy),
      Wire::wireField("stoppedBy", &SharingAgreement::stoppedBy),
      Wire::wireField("sharedDeleted", &SharingAgreement::sharedDeleted),
      Wire::wireField("sent", &SharingAgreement::sent),
      Wire::wireField("received", &SharingAgreement::received),
      Wire::wireField("askedAt", &SharingAgreement::askedAt),
      Wire::wireField("agreedAt", &SharingAgreement::agreedAt),
      Wire::wireField("pausedAt", &SharingAgreement::pausedAt),
      Wire::wireField("stoppedAt", &SharingAgreement::stoppedAt),
      Wire::wireField("mine", &SharingAgreement::mine, Wire::mayBeAbsent),
      Wire::wireField("theirs", &SharingAgreement::theirs, Wire::mayBeAbsent),
      Wire::wireField("stopSeal", &SharingAgreement::stopSeal,
                      Wire::flattenedAs(Wire::wireField("stopSeal", &MomentSeal::seal),
                                        Wire::wireField("stopSealedAt", &MomentSeal::sealedAt)))};
};

// The account's agreements; one that does not read leaves the list unread.
struct SharingAgreements {
  std::vector<SharingAgreement> agreements;
  bool operator==(const SharingAgreements&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("agreements", &SharingAgreements::agreements)};
};

// An ask for an every-meeting agreement; the ask's time goes as the very text its proof covers.
struct SharingAskRequest {
  base::UUID accountID;
  base::UUID id;
  base::Bytes askProof;
  std::string askedAt;
  bool operator==(const SharingAskRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("accountId", &SharingAskRequest::accountID),
                                         Wire::wireField("id", &SharingAskRequest::id),
                                         Wire::wireField("askProof", &SharingAskRequest::askProof),
                                         Wire::wireField("askedAt", &SharingAskRequest::askedAt)};
};

// A change asked of one agreement; `path` names the last segment of its address.
struct SharingChange {
  struct Agree {
    base::Bytes proof;
    base::UUID askID;
    bool operator==(const Agree&) const = default;
    static constexpr std::tuple wireFields{Wire::wireField("agreeProof", &Agree::proof),
                                           Wire::wireField("askId", &Agree::askID)};
  };
  struct Ack {
    base::Bytes proof;
    base::Bytes agreeProof;
    bool operator==(const Ack&) const = default;
    static constexpr std::tuple wireFields{Wire::wireField("ackProof", &Ack::proof),
                                           Wire::wireField("agreeProof", &Ack::agreeProof)};
  };
  struct Stop {
    bool deleteShared = false;
    bool operator==(const Stop&) const = default;
    static constexpr std::tuple wireFields{Wire::wireField("deleteShared", &Stop::deleteShared)};
  };
  struct Decline {
    bool operator==(const Decline&) const = default;
  };
  struct Pause {
    bool operator==(const Pause&) const = default;
  };
  struct Resume {
    bool operator==(const Resume&) const = default;
  };

  std::variant<Agree, Ack, Stop, Decline, Pause, Resume> change;

  // "agree", "ack", "stop", "decline", "pause" or "resume".
  std::string_view path() const;

  bool operator==(const SharingChange&) const = default;
};

// A stop's body: whether what was shared goes too, and then the agreement's seal with the moment
// text it covers, which go only together.
struct SharingStopRequest {
  SharingChange::Stop stop;
  std::optional<MomentSeal> agreementSeal;
  bool operator==(const SharingStopRequest&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("deleteShared", &SharingStopRequest::stop, Wire::flattened),
      Wire::wireField("agreementSeal", &SharingStopRequest::agreementSeal,
                      Wire::flattenedAs(Wire::wireField("agreementSeal", &MomentSeal::seal),
                                        Wire::wireField("sealedAt", &MomentSeal::sealedAt)))};
};

// Whether the account still has to accept the terms and policy (an account made through a share
// that has not accepted them on the web), and what it accepted.
struct AccountTerms {
  bool required = false;
  bool madeViaShare = false;
  std::optional<std::int64_t> termsVersion;
  std::optional<std::int64_t> policyVersion;
  std::optional<SharingMoment> acceptedAt;
  bool operator==(const AccountTerms&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("required", &AccountTerms::required),
                                         Wire::wireField("madeViaShare", &AccountTerms::madeViaShare),
                                         Wire::wireField("termsVersion", &AccountTerms::termsVersion),
                                         Wire::wireField("policyVersion", &AccountTerms::policyVersion),
                                         Wire::wireField("acceptedAt", &AccountTerms::acceptedAt, Wire::mustConvert)};
};

// The sealed partners file as the service holds it. Revision 0 and no file: never written.
struct PartnersRow {
  std::optional<SealedBytes> sealed;
  std::int64_t revision = 0;
  bool operator==(const PartnersRow&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("sealed", &PartnersRow::sealed, Wire::flattened),
                                         Wire::wireField("revision", &PartnersRow::revision)};
};

// A new partners file, written over the revision it was made from.
struct PartnersWrite {
  SealedBytes sealed;
  std::int64_t baseRevision = 0;
  bool operator==(const PartnersWrite&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("sealed", &PartnersWrite::sealed, Wire::flattened),
                                         Wire::wireField("baseRevision", &PartnersWrite::baseRevision)};
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::SharingAgreement::Actor> {
  using E = tallowmere::SharingAgreement::Actor;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::me, "me"},
      {E::them, "them"},
      {E::accountDeletion, "account_deletion"},
  }};
};
