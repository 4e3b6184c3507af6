#pragma once

#include <optional>
#include <string>

#include "core/ServiceRules/DoubleDataRecords.hpp"
#include "core/ServiceRules/DoubleReportRecords.hpp"
#include "core/ServiceRules/DoubleState.hpp"

namespace tallowmere {

// What the accounts desk (`DoubleAccounts`) is lent besides the gate: the account tables, the
// reports' tables where an account's report settings and transcription seconds are kept, the
// telling of a code sent, and an account's removal with everything tied to it.
class AccountDeskHost {
 public:
  // The tables; with the gate's lock held.
  virtual DoubleTables& accountTables() = 0;
  virtual DoubleReportTables& reportTables() = 0;
  // The account under the address (any case); with the lock held.
  virtual const DoubleAccount* accountAt(const std::string& email) const = 0;
  // Tells whoever runs the rules of a code, with the lock released.
  virtual void tellCodeSent(const DoubleSentCode& sent) = 0;
  // Removes the account and everything tied to it; the caller has checked the request. With the lock held.
  virtual void removeAccount(const DoubleAccount& account, const std::optional<PairSeals>& seals) = 0;

 protected:
  ~AccountDeskHost() = default;
};

}  // namespace tallowmere
