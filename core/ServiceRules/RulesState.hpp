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
#include "core/ServiceRules/KeptTable.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// A one-time code the double "e-mailed": to whom, what for ("sign_up", "password_reset", the
// approval's purpose) and the code.
struct RulesSentCode {
  std::string email;
  std::string purpose;
  std::string code;
  bool operator==(const RulesSentCode&) const = default;
};

// The account side's tables.
struct RulesTables {
  KeptTable<std::string, RulesAccount> accounts;  // lower-case e-mail → account
  KeptTable<base::UUID, RulesChallenge> challenges;
  // Bearer tokens are kept under their `tokenDigest`, never as they are.
  KeptTable<std::string, RulesSession> sessions;               // access token's digest → session
  KeptTable<std::string, RulesRecoveryToken> recoveryTokens;   // the token's digest → whose
  KeptTable<std::string, std::vector<RulesMoment>> codesSent;  // "<e-mail>|<purpose>" → when
  KeptTable<std::string, RulesFailures> failures;              // e-mail → failed secrets
  KeptTable<std::string, RulesWrongCodes> wrongCodes;          // "<e-mail>|<purpose>" → wrong codes
  KeptTable<base::UUID, RulesDevice> devices;
  KeptTable<base::UUID, RulesDeviceFacts> deviceFacts;
  // The approving device to record on the next session made (set by device approval).
  std::optional<base::UUID> approvedBy;
  KeptSet<base::UUID> disabledAccounts;
  KeptSet<base::UUID> deletedAccounts;
  KeptTable<base::UUID, RulesApproval> approvals;
  std::vector<RulesNotice> notices;
  KeptTable<std::string, RulesHandover> madeHandovers;  // hand-over code's digest → what was left
  std::vector<marlowgate::JSONObject> storedEvents;
  std::vector<CrashReport> storedCrashReports;
};

}  // namespace tallowmere
