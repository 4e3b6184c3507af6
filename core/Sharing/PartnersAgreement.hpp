#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// This side's record of the every-meeting agreement with one partner, kept in the partners file:
// the words both sides gave, each verified with the pair key before it was written, a pause by
// this side, the stop, and the partner's asks put away unanswered. Every field may be absent, and
// an absent list counts as empty. Moments compare by their milliseconds alone; "after" is
// strictly later.
struct PartnersAgreement {
  struct Ask {
    // `record`: made through the agreement, with a proof. `link`: came with a link share and has
    // no proof, so it is matched by its id alone.
    enum class Kind { record, link };
    base::UUID id;
    Kind kind = Kind::record;
    std::optional<std::string> proof;  // base64url, compared as text only
    marlowgate::Timestamp madeAt;
    bool operator==(const Ask&) const = default;
  };

  struct Made {
    base::UUID askID;
    Ask::Kind kind = Ask::Kind::record;
    std::optional<std::string> askProof;
    std::string agreeProof;  // the agreement's identity when two copies merge
    marlowgate::Timestamp at;
    bool operator==(const Made&) const = default;
  };

  std::optional<std::vector<Ask>> asks;
  std::optional<std::vector<Ask>> otherAsks;
  std::optional<std::vector<Made>> agreements;
  std::optional<marlowgate::Timestamp> otherAgreedAt;
  std::optional<base::UUID> otherAgreedAskID;
  std::optional<marlowgate::Timestamp> otherAckedAt;
  std::optional<marlowgate::Timestamp> pausedByMeAt;
  std::optional<marlowgate::Timestamp> stoppedAt;
  std::optional<marlowgate::Timestamp> serviceStoppedAt;
  std::optional<std::vector<Ask>> putAwayAsks;

  // Either this side asked and the partner's agreement was verified, or this side agreed and the
  // partner's acknowledgement was verified.
  bool hasBothWords() const;
  // Any ask, agreement, verified word or pause; the stop and put-away asks are no words.
  bool holdsWords() const;
  bool isAfterStop(const marlowgate::Timestamp& moment) const;
  // The latest of the moment and every recorded word's moment; the earlier candidate wins a tie.
  marlowgate::Timestamp stopMoment(const marlowgate::Timestamp& moment) const;
  // Whether a stop the service reports at this moment changes the record.
  bool takesStop(const marlowgate::Timestamp& moment) const;
  static PartnersAgreement stopped(const marlowgate::Timestamp& at,
                                   const std::optional<marlowgate::Timestamp>& service);

  bool hasAgreed(const Ask& ask) const;
  std::vector<Ask> unansweredOtherAsks() const;
  std::optional<Ask> latestOtherAsk() const;
  bool hasPutAway(const Ask& ask) const;
  // Two devices' copies of one record: this copy wins every single moment it has, lists only
  // grow, and nothing of the other from before this copy's stop comes back (a pause apart).
  PartnersAgreement merging(const PartnersAgreement& other) const;

  bool operator==(const PartnersAgreement&) const = default;
};

void decode(marlowgate::ObjectReader& in, PartnersAgreement& agreement);
void encode(marlowgate::ObjectWriter& out, const PartnersAgreement& agreement);
void decode(marlowgate::ObjectReader& in, PartnersAgreement::Ask& ask);
void encode(marlowgate::ObjectWriter& out, const PartnersAgreement::Ask& ask);
void decode(marlowgate::ObjectReader& in, PartnersAgreement::Made& made);
void encode(marlowgate::ObjectWriter& out, const PartnersAgreement::Made& made);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::PartnersAgreement::Ask::Kind> {
  using E = tallowmere::PartnersAgreement::Ask::Kind;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{{E::record, "record"}, {E::link, "link"}}};
};
