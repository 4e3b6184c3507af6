#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/RulesState.hpp"

// Other devices of an account put straight into the service double's tables, each signed in with a
// session of its own, for the account tab's devices card (its tests and its benchmark).
namespace otherdevices {

struct OtherDevice {
  std::string kind;  // "linux", "iphone", "web"
  std::optional<std::string> model;
  tallowmere::RulesMoment firstSeen;
  // The device that approved this one, at `firstSeen`; none: it signed in with the password.
  std::optional<base::UUID> approvedBy;
};

inline void addOtherDevices(tallowmere::RulesTables& tables, const base::UUID& accountID,
                            const std::vector<OtherDevice>& devices) {
  for (const auto& device : devices) {
    const auto id = base::UUID::random();
    tables.devices[id] = tallowmere::RulesDevice{accountID, device.kind, std::nullopt, std::nullopt};
    tallowmere::RulesDeviceFacts facts;
    facts.model = device.model;
    facts.firstSeen = device.firstSeen;
    if (device.approvedBy) {
      facts.approvedBy = *device.approvedBy;
      facts.approvedAt = device.firstSeen;
    }
    tables.deviceFacts[id] = facts;
    tallowmere::RulesSession session;
    session.accountID = accountID;
    session.deviceID = id;
    session.refreshDigest = tallowmere::tokenDigest("refresh-" + id.text());
    session.createdAt = session.signedInAt = device.firstSeen;
    session.accessExpiresAt = device.firstSeen + std::chrono::hours(1);
    tables.sessions[tallowmere::tokenDigest("access-" + id.text())] = session;
  }
}

}  // namespace otherdevices
