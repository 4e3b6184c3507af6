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
  std::map<std::string, DoubleAccount> accounts;  // lower-case e-mail → account
  std::map<base::UUID, DoubleChallenge> challenges;
  std::map<std::string, DoubleSession> sessions;  // access token → session
  std::map<std::string, DoubleRecoveryToken> recoveryTokens;
  std::map<std::string, std::vector<DoubleMoment>> codesSent;  // "<e-mail>|<purpose>" → when
  std::map<std::string, DoubleFailures> failures;              // e-mail → failed secrets
  std::map<std::string, DoubleWrongCodes> wrongCodes;          // "<e-mail>|<purpose>" → wrong codes
  std::map<base::UUID, DoubleDevice> devices;
  std::map<base::UUID, DoubleDeviceFacts> deviceFacts;
  // The approving device to record on the next session made (set by device approval).
  std::optional<base::UUID> approvedBy;
  std::set<base::UUID> disabledAccounts;
  std::set<base::UUID> deletedAccounts;
  std::map<base::UUID, DoubleApproval> approvals;
  std::vector<DoubleNotice> notices;
  std::map<std::string, DoubleHandover> madeHandovers;  // hand-over code → what was left
  std::vector<marlowgate::JSONObject> storedEvents;
  std::vector<CrashReport> storedCrashReports;
};

}  // namespace tallowmere
