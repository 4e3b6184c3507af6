#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/ApprovalDeskHost.hpp"
#include "core/ServiceRules/IntakeWindow.hpp"
#include "core/ServiceRules/ObjectDeskHost.hpp"
#include "core/ServiceRules/RulesPart.hpp"

namespace tallowmere {

// What a redeemed hand-over gives the browser: the account key as the computer sealed it, and a
// reading token for that account's records alone.
struct RedeemedHandover {
  base::UUID accountID;
  base::Bytes sealedAccountKey;  // ciphertext and tag
  base::Bytes nonce;
  std::optional<base::UUID> recordID;
  std::string readingToken;
  RulesMoment expiresAt;
  bool operator==(const RedeemedHandover&) const = default;
};

// The web side of one's own service: a hand-over a computer left ("POST /v1/handovers") is
// redeemed once by the page its address opens, and the reading token it gives lists that
// account's record documents, sealed as the computers synced them. The token reads and never
// writes: no route of the account takes it, and it reads no other account.
class RulesWebReading final : public RulesPart {
 public:
  // A hand-over is redeemed within ten minutes of its making, or never; the reading it gives lasts
  // half an hour. An account holds at most so many of each (the oldest goes first), and one
  // address may try so many redeems an hour.
  static constexpr std::chrono::minutes handoverLifetime{10};
  static constexpr std::chrono::minutes readingLifetime{30};
  static constexpr std::size_t mostHandoversPerAccount = 16;
  static constexpr std::size_t mostReadingsPerAccount = 16;
  static constexpr std::size_t redeemsPerAddress = 60;
  static constexpr std::size_t redeemsInAll = 600;
  // The records one listing shows at most, the newest first.
  static constexpr std::size_t mostRecordsListed = 100;

  RulesWebReading(RulesGate& gate, ApprovalDeskHost& accounts, ObjectDeskHost& objects)
      : RulesPart(gate), accounts_(accounts), objects_(objects) {}

  // Redeems the code once: refused 404 "handover.unknown" alike for a code never made, already
  // redeemed or past its life; 429 "handover.rate_limited" past the address's redeems.
  ServiceResult<RedeemedHandover> redeem(const std::string& code);
  // The live details and transcripts of the reading's account (of its one record, when the
  // hand-over named one), each with a fresh storage address; 401 "web.reading_expired" for a
  // token that names no live reading.
  ServiceResult<std::vector<SyncObjectRow>> objects(const std::string& readingToken);

 private:
  struct Reading {
    base::UUID accountID;
    std::optional<base::UUID> recordID;
    RulesMoment expiresAt;
  };
  void forgetSpent(RulesMoment now);

  ApprovalDeskHost& accounts_;
  ObjectDeskHost& objects_;
  // In memory only: a restart of the service ends every reading, as its hour ends the window.
  std::map<std::string, Reading> readings_;  // the reading token's digest → what it reads
  IntakeWindow redeems_{{}, {}, redeemsPerAddress, redeemsInAll};
};

// Keeps the account's hand-overs to the freshest `RulesWebReading::mostHandoversPerAccount - 1`
// and drops those past their life, before one more is made; with the lock held.
void makeRoomForHandover(KeptTable<std::string, RulesHandover>& handovers, const base::UUID& accountID,
                         RulesMoment now);

}  // namespace tallowmere
