#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/ServiceRules/DoubleDataRecords.hpp"
#include "core/ServiceRules/DoubleRecords.hpp"
#include "core/ServiceRules/KeptTable.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// A one-time code the double "e-mailed": to whom, what for ("sign_up", "password_reset", the
// approval's purpose) and the code.
struct DoubleSentCode {
  std::string email;
  std::string purpose;
  std::string code;
  bool operator==(const DoubleSentCode&) const = default;
};

// The account side's tables.
struct DoubleTables {
  KeptTable<std::string, DoubleAccount> accounts;  // lower-case e-mail → account
  KeptTable<base::UUID, DoubleChallenge> challenges;
  // Bearer tokens are kept under their `tokenDigest`, never as they are.
  KeptTable<std::string, DoubleSession> sessions;               // access token's digest → session
  KeptTable<std::string, DoubleRecoveryToken> recoveryTokens;   // the token's digest → whose
  KeptTable<std::string, std::vector<DoubleMoment>> codesSent;  // "<e-mail>|<purpose>" → when
  KeptTable<std::string, DoubleFailures> failures;              // e-mail → failed secrets
  KeptTable<std::string, DoubleWrongCodes> wrongCodes;          // "<e-mail>|<purpose>" → wrong codes
  KeptTable<base::UUID, DoubleDevice> devices;
  KeptTable<base::UUID, DoubleDeviceFacts> deviceFacts;
  // The approving device to record on the next session made (set by device approval).
  std::optional<base::UUID> approvedBy;
  KeptSet<base::UUID> disabledAccounts;
  KeptSet<base::UUID> deletedAccounts;
  KeptTable<base::UUID, DoubleApproval> approvals;
  std::vector<DoubleNotice> notices;
  KeptTable<std::string, DoubleHandover> madeHandovers;  // hand-over code's digest → what was left
  std::vector<marlowgate::JSONObject> storedEvents;
  std::vector<CrashReport> storedCrashReports;
};

}  // namespace tallowmere
