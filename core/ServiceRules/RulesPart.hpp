#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"
#include "core/ServiceRules/RulesGate.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/RulesReportRecords.hpp"
#include "core/ServiceRules/RulesState.hpp"
#include "core/ServiceRules/ScriptedAgreement.hpp"

namespace tallowmere {

// What every desk of the rules shares: the gate of the rules it belongs to, whose one lock it takes
// and which it never outlives (the rules own their desks). What else a desk needs, it is lent as a
// host of its own at its making.
class RulesPart {
 public:
  explicit RulesPart(RulesGate& gate) : gate_(gate) {}
  RulesPart(const RulesPart&) = delete;
  RulesPart& operator=(const RulesPart&) = delete;

 protected:
  ~RulesPart() = default;

  RulesGate& gate_;
};

// The row of `table` under `key` when it belongs to `accountID`, else none: another account's row
// is answered exactly as one that does not exist, so that no caller learns of it.
template <typename Table, typename Key>
auto* ownRow(Table& table, const Key& key, const base::UUID& accountID) {
  auto found = table.find(key);
  return found != table.end() && found->second.accountID == accountID ? &found->second : nullptr;
}

}  // namespace tallowmere
