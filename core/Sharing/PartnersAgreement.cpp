/*
 * Keeps one partner's agreement record: answers questions about the words it holds, collapses it
 * when a stop arrives, and merges two copies of it. The stop works as a cut-off in time:
 * isAfterStop decides which asks are still offered and which of another copy's words may enter
 * during a merge. For that to hold, a stop's moment should first go through stopMoment and then
 * into stopped, which starts a record without words.
 */
#include "core/Sharing/PartnersAgreement.hpp"

#include <algorithm>

#include "packages/formats/FieldList.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {

using AgreementAsk = PartnersAgreement::Ask;
using AgreementMade = PartnersAgreement::Made;

bool agreementIsAfter(const marlowgate::Timestamp& moment, const marlowgate::Timestamp& than) {
  return moment.millisecondsSince1970 > than.millisecondsSince1970;
}

// Returns a reference into the record, or to one shared empty list when absent, so loops need no
// null test and copy nothing. The reference is good only while the record lives unchanged.
template <typename T>
const std::vector<T>& agreementList(const std::optional<std::vector<T>>& list) {
  static const std::vector<T> none;
  return list ? *list : none;
}

// Stores an empty list as absent, so the defaulted == does not tell a merged record apart from one
// that never had the list.
template <typename T>
std::optional<std::vector<T>> agreementStored(std::vector<T> list) {
  if (list.empty()) return std::nullopt;
  return list;
}

// Both absent, or both present with the same text.
bool agreementProofsMatch(const std::optional<std::string>& one, const std::optional<std::string>& two) {
  return one == two;
}

// An ask of kind `link` is found by its id alone, one of kind `record` by its id and its proof.
bool agreementAnswers(const AgreementMade& made, const AgreementAsk& ask) {
  return made.askID == ask.id &&
         (ask.kind == AgreementAsk::Kind::link || agreementProofsMatch(made.askProof, ask.proof));
}

// One field list serves reading and writing, with Record deduced const for the writer, so the two
// directions cannot drift apart.
template <typename Coder, typename Record>
void codePartnersAgreement(Coder& coder, Record& agreement) {
  MARLOWGATE_FIELDS(coder, agreement, asks, otherAsks, agreements, otherAgreedAt, otherAgreedAskID, otherAckedAt,
                    pausedByMeAt, stoppedAt, serviceStoppedAt, putAwayAsks);
}

template <typename Coder, typename Record>
void codePartnersAsk(Coder& coder, Record& ask) {
  MARLOWGATE_FIELDS(coder, ask, id, kind, proof, madeAt);
}

template <typename Coder, typename Record>
void codePartnersMade(Coder& coder, Record& made) {
  MARLOWGATE_FIELDS(coder, made, askID, kind, askProof, agreeProof, at);
}

}  // namespace

// The words pair up crosswise: this side's ask needs the partner's agreement, and this side's
// agreement needs the partner's acknowledgement. An own ask together with only an acknowledgement
// is not enough. Neither a pause nor a stop is looked at here.
bool PartnersAgreement::hasBothWords() const {
  return (!agreementList(asks).empty() && otherAgreedAt) || (!agreementList(agreements).empty() && otherAckedAt);
}

bool PartnersAgreement::holdsWords() const {
  return !agreementList(asks).empty() || !agreementList(otherAsks).empty() || !agreementList(agreements).empty() ||
         otherAgreedAt || otherAckedAt || pausedByMeAt;
}

// With no stop every moment passes. With a stop at 5000 ms, a word at 5000 is cut off and one at
// 5001 stays.
bool PartnersAgreement::isAfterStop(const marlowgate::Timestamp& moment) const {
  return !stoppedAt || agreementIsAfter(moment, *stoppedAt);
}

// Moves a stop forward so that no recorded word outlives it. For a moment of 1000, an own ask at
// 1200 and the partner's agreement at 1500, the result is 1500, and isAfterStop then turns down
// all three.
marlowgate::Timestamp PartnersAgreement::stopMoment(const marlowgate::Timestamp& moment) const {
  marlowgate::Timestamp best = moment;
  auto consider = [&best](const marlowgate::Timestamp& candidate) {
    if (agreementIsAfter(candidate, best)) best = candidate;
  };
  if (otherAgreedAt) consider(*otherAgreedAt);
  if (otherAckedAt) consider(*otherAckedAt);
  for (const auto& ask : agreementList(asks)) consider(ask.madeAt);
  for (const auto& ask : agreementList(otherAsks)) consider(ask.madeAt);
  for (const auto& made : agreementList(agreements)) consider(made.at);
  return best;
}

// A record without words has nothing to end, so a stop reported again after stopped() changes
// nothing. Otherwise the moment is held against the last one the service gave, not against
// stoppedAt, which is kept separately and may differ.
bool PartnersAgreement::takesStop(const marlowgate::Timestamp& moment) const {
  if (!holdsWords()) return false;
  return !serviceStoppedAt || agreementIsAfter(moment, *serviceStoppedAt);
}

// Starts from an empty record, so asks, agreements, verified words, the pause and the put-away
// asks all go; only the two stop moments remain.
PartnersAgreement PartnersAgreement::stopped(const marlowgate::Timestamp& at,
                                             const std::optional<marlowgate::Timestamp>& service) {
  PartnersAgreement record;
  record.stoppedAt = at;
  record.serviceStoppedAt = service;
  return record;
}

bool PartnersAgreement::hasAgreed(const Ask& ask) const {
  return std::ranges::any_of(agreementList(agreements), [&](const Made& made) { return agreementAnswers(made, ask); });
}

// Asks that were put away are still returned; a caller that wants them hidden tests hasPutAway as
// well.
std::vector<PartnersAgreement::Ask> PartnersAgreement::unansweredOtherAsks() const {
  std::vector<Ask> out;
  for (const auto& ask : agreementList(otherAsks))
    if (isAfterStop(ask.madeAt) && !hasAgreed(ask)) out.push_back(ask);
  return out;
}

// Answered asks count too. On equal moments the ask earlier in the list is kept, since only a
// strictly later one replaces it.
std::optional<PartnersAgreement::Ask> PartnersAgreement::latestOtherAsk() const {
  std::optional<Ask> latest;
  for (const auto& ask : agreementList(otherAsks)) {
    if (!isAfterStop(ask.madeAt)) continue;
    if (!latest || agreementIsAfter(ask.madeAt, latest->madeAt)) latest = ask;
  }
  return latest;
}

// The kind of the ask passed in decides whether proofs are compared, not the kind of the stored
// one.
bool PartnersAgreement::hasPutAway(const Ask& ask) const {
  return std::ranges::any_of(agreementList(putAwayAsks), [&](const Ask& away) {
    return away.id == ask.id && (ask.kind == Ask::Kind::link || agreementProofsMatch(away.proof, ask.proof));
  });
}

PartnersAgreement PartnersAgreement::merging(const PartnersAgreement& other) const {
  PartnersAgreement merged = *this;
  // Keeps this copy's list whole and in order, then appends the other's asks that pass this copy's
  // stop and are not held yet.
  auto unionOfAsks = [this](const std::optional<std::vector<Ask>>& mine,
                            const std::optional<std::vector<Ask>>& theirs) {
    std::vector<Ask> out = agreementList(mine);
    for (const auto& ask : agreementList(theirs)) {
      if (!isAfterStop(ask.madeAt)) continue;
      // Unlike hasAgreed, this compares proofs for both kinds: the same id with two different
      // proofs stays as two entries, while two link asks without proof match by id.
      bool held = std::ranges::any_of(
          out, [&](const Ask& kept) { return kept.id == ask.id && agreementProofsMatch(kept.proof, ask.proof); });
      if (!held) out.push_back(ask);
    }
    return agreementStored(std::move(out));
  };
  merged.asks = unionOfAsks(asks, other.asks);
  merged.otherAsks = unionOfAsks(otherAsks, other.otherAsks);
  merged.putAwayAsks = unionOfAsks(putAwayAsks, other.putAwayAsks);

  std::vector<Made> made = agreementList(agreements);
  for (const auto& theirs : agreementList(other.agreements)) {
    if (!isAfterStop(theirs.at)) continue;
    bool held = std::ranges::any_of(made, [&](const Made& kept) { return kept.agreeProof == theirs.agreeProof; });
    if (!held) made.push_back(theirs);
  }
  merged.agreements = agreementStored(std::move(made));

  // The ask's id travels with its moment, so one copy's moment is never paired with an ask id from
  // the other.
  if (!otherAgreedAt && other.otherAgreedAt && isAfterStop(*other.otherAgreedAt)) {
    merged.otherAgreedAt = other.otherAgreedAt;
    merged.otherAgreedAskID = other.otherAgreedAskID;
  }
  if (!otherAckedAt && other.otherAckedAt && isAfterStop(*other.otherAckedAt)) merged.otherAckedAt = other.otherAckedAt;
  // Taken without the stop test: with this copy's stop at 5000, the other's pause at 4000 still
  // comes over.
  if (!pausedByMeAt) merged.pausedByMeAt = other.pausedByMeAt;
  return merged;
}

void decode(marlowgate::ObjectReader& in, PartnersAgreement& agreement) { codePartnersAgreement(in, agreement); }
void encode(marlowgate::ObjectWriter& out, const PartnersAgreement& agreement) {
  codePartnersAgreement(out, agreement);
}
void decode(marlowgate::ObjectReader& in, PartnersAgreement::Ask& ask) { codePartnersAsk(in, ask); }
void encode(marlowgate::ObjectWriter& out, const PartnersAgreement::Ask& ask) { codePartnersAsk(out, ask); }
void decode(marlowgate::ObjectReader& in, PartnersAgreement::Made& made) { codePartnersMade(in, made); }
void encode(marlowgate::ObjectWriter& out, const PartnersAgreement::Made& made) { codePartnersMade(out, made); }

}  // namespace tallowmere
