#pragma once

#include <optional>
#include <string>

#include "core/ServiceRules/RulesDataRecords.hpp"
#include "core/ServiceRules/RulesReportRecords.hpp"
#include "core/ServiceRules/RulesState.hpp"

namespace tallowmere {

// What the accounts desk (`RulesAccounts`) is lent besides the gate: the account tables, the
// reports' tables where an account's report settings and transcription seconds are kept, the
// telling of a code sent, and an account's removal with everything tied to it.
class AccountDeskHost {
 public:
  // The tables; with the gate's lock held.
  virtual RulesTables& accountTables() = 0;
  virtual RulesReportTables& reportTables() = 0;
  // The account under the address (any case); with the lock held.
  virtual const RulesAccount* accountAt(const std::string& email) const = 0;
  // Tells whoever runs the rules of a code, with the lock released.
  virtual void tellCodeSent(const RulesSentCode& sent) = 0;
  // Removes the account and everything tied to it; the caller has checked the request. With the lock held.
  virtual void removeAccount(const RulesAccount& account, const std::optional<PairSeals>& seals) = 0;

 protected:
  ~AccountDeskHost() = default;
};

}  // namespace tallowmere
