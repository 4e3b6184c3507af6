#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The values of device approval as the service hands them out. A new computer asks with an
// e-mailed code and gets a ticket; the account's signed-in computers see the request pending and
// one of them answers it; both read where it stands through `ApprovalStatus`.

// What the new computer asks with: the e-mailed code, itself, and its halves of the exchange.
struct ApprovalRequestBody {
  base::UUID challengeID;
  std::string code;
  ServiceDevice device;
  base::Bytes srpA;
  base::Bytes publicKey;

  bool operator==(const ApprovalRequestBody&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("challengeId", &ApprovalRequestBody::challengeID),
                                         Wire::wireField("code", &ApprovalRequestBody::code),
                                         Wire::wireField("device", &ApprovalRequestBody::device),
                                         Wire::wireField("srpA", &ApprovalRequestBody::srpA),
                                         Wire::wireField("publicKey", &ApprovalRequestBody::publicKey)};
};

// What the new computer holds once it has asked: the request id (also the exchange's SRP identity)
// and the request token, its credential for this one approval.
struct ApprovalTicket {
  base::UUID id;
  std::string token;
  std::chrono::system_clock::time_point expiresAt;
  bool operator==(const ApprovalTicket&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("requestId", &ApprovalTicket::id),
                                         Wire::wireField("requestToken", &ApprovalTicket::token),
                                         Wire::wireField("expiresAt", &ApprovalTicket::expiresAt)};
};

// A request a signed-in computer sees waiting for an answer.
struct PendingApproval {
  base::UUID id;
  std::string deviceKind;
  std::optional<std::string> deviceModel;
  std::chrono::system_clock::time_point requestedAt;
  bool operator==(const PendingApproval&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("id", &PendingApproval::id),
                                         Wire::wireField("deviceKind", &PendingApproval::deviceKind),
                                         Wire::wireField("deviceModel", &PendingApproval::deviceModel),
                                         Wire::wireField("requestedAt", &PendingApproval::requestedAt)};
};

// Where an approval stands, in the order an approval moves through the states.
enum class ApprovalState { waiting, offered, proving, retrying, approved, delivered, ended };

// Why the new computer's side or a signed-in computer ends an approval.
enum class ApprovalEndReason { notMe, cancelled };

// One approval as the service reports it. The service fills it by who asks: the new computer gets
// the offer and, once, the grant with its session and account; a signed-in computer gets the new
// computer's values (A, public key, M1) and its kind and model.
struct ApprovalStatus {
  using State = ApprovalState;
  State state = State::waiting;
  std::int64_t wrongCodes = 0;
  std::optional<std::string> endedReason;  // "not_me", "cancelled", "wrong_codes", "expired"
  std::optional<std::string> deviceKind;
  std::optional<std::string> deviceModel;
  std::optional<base::Bytes> srpA;
  std::optional<base::Bytes> publicKey;
  std::optional<ApprovalOffer> offer;
  std::optional<base::Bytes> srpM1;
  std::optional<ApprovalGrant> grant;
  std::optional<ServiceSession> session;
  std::optional<base::UUID> accountID;
  std::optional<std::string> email;
  bool operator==(const ApprovalStatus&) const = default;

  // The offer's public key is the approver's, beside the new computer's own; a session that does
  // not read is absent.
  static constexpr std::tuple wireFields{
      Wire::wireField("state", &ApprovalStatus::state),
      Wire::wireField("wrongCodes", &ApprovalStatus::wrongCodes),
      Wire::wireField("endedReason", &ApprovalStatus::endedReason),
      Wire::wireField("deviceKind", &ApprovalStatus::deviceKind),
      Wire::wireField("deviceModel", &ApprovalStatus::deviceModel),
      Wire::wireField("srpA", &ApprovalStatus::srpA),
      Wire::wireField("publicKey", &ApprovalStatus::publicKey),
      Wire::wireField("srpM1", &ApprovalStatus::srpM1),
      Wire::wireField("grant", &ApprovalStatus::grant, Wire::flattened),
      Wire::wireField("offer", &ApprovalStatus::offer,
                      Wire::flattenedAs(Wire::wireField("salt", &ApprovalOffer::salt),
                                        Wire::wireField("srpB", &ApprovalOffer::srpB),
                                        Wire::wireField("approverPublicKey", &ApprovalOffer::publicKey))),
      Wire::wireField("session", &ApprovalStatus::session, Wire::absentWhenUnread),
      Wire::optionalWireGroup("account", Wire::wireField("id", &ApprovalStatus::accountID),
                              Wire::wireField("email", &ApprovalStatus::email))};
};

// The requests a signed-in computer is asked to approve; one that does not read is left out.
struct PendingApprovals {
  std::vector<PendingApproval> requests;
  bool operator==(const PendingApprovals&) const = default;
  static constexpr std::tuple wireFields{
      Wire::wireField("requests", &PendingApprovals::requests, Wire::leftOutWhenUnread)};
};

// The new computer's proof (M1), its A again after a wrong code, why it ends the approval, and how
// many wrong codes were tried.
struct ApprovalProof {
  base::Bytes srpM1;
  bool operator==(const ApprovalProof&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("srpM1", &ApprovalProof::srpM1)};
};

struct ApprovalRetry {
  base::Bytes srpA;
  bool operator==(const ApprovalRetry&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("srpA", &ApprovalRetry::srpA)};
};

struct ApprovalEnd {
  ApprovalEndReason reason = ApprovalEndReason::cancelled;
  bool operator==(const ApprovalEnd&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("reason", &ApprovalEnd::reason)};
};

struct WrongCodes {
  std::int64_t wrongCodes = 0;
  bool operator==(const WrongCodes&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("wrongCodes", &WrongCodes::wrongCodes)};
};

}  // namespace tallowmere

// The approver's offer and grant as their requests carry them; a status carries the grant
// flattened under the same keys.
template <>
struct tallowmere::Wire::WireFieldsOf<tallowmere::ApprovalOffer> {
  using O = tallowmere::ApprovalOffer;
  static constexpr std::tuple fields{wireField("salt", &O::salt), wireField("srpB", &O::srpB),
                                     wireField("publicKey", &O::publicKey)};
};

template <>
struct tallowmere::Wire::WireFieldsOf<tallowmere::ApprovalGrant> {
  using G = tallowmere::ApprovalGrant;
  static constexpr std::tuple fields{wireField("srpM2", &G::srpM2), wireField("sealedAccountKey", &G::sealedAccountKey),
                                     wireField("nonce", &G::nonce)};
};

template <>
struct base::EnumTexts<tallowmere::ApprovalState> {
  using S = tallowmere::ApprovalState;
  static constexpr std::array<std::pair<S, std::string_view>, 7> cases{{{S::waiting, "waiting"},
                                                                        {S::offered, "offered"},
                                                                        {S::proving, "proving"},
                                                                        {S::retrying, "retrying"},
                                                                        {S::approved, "approved"},
                                                                        {S::delivered, "delivered"},
                                                                        {S::ended, "ended"}}};
};

template <>
struct base::EnumTexts<tallowmere::ApprovalEndReason> {
  using R = tallowmere::ApprovalEndReason;
  static constexpr std::array<std::pair<R, std::string_view>, 2> cases{
      {{R::notMe, "not_me"}, {R::cancelled, "cancelled"}}};
};
