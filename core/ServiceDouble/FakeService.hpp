#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "core/ServiceDouble/DoubleKnobs.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

class DoubleRuleKnobs;
class ScriptedApprover;

// The maker's service in memory, for tests and debug builds: the service's rules (ServiceRules) on
// knobs of the double's own, which inject faults, script answers and keep the request log, and
// calls that plant rows no operation makes. Every transcription part it is sent is answered with
// one fixed transcript (`transcribedReply`) unless a relay is put in its place. See README.md.
class FakeService final : public ServiceRules {
 public:
  explicit FakeService(RulesClock now);
  ~FakeService() override;

  // Knobs, read and written under the knobs' own lock. `change` runs with it held: it must not call
  // the double.
  DoubleKnobs knobs() const;
  void changeKnobs(const std::function<void(DoubleKnobs&)>& change);

  // Every request taken, oldest first.
  std::vector<RulesRequest> requests() const;
  // The newest bodies storage writes accepted, up to the knob `keptBodyBytes`.
  std::vector<base::Bytes> objectBodies() const;
  // Every part PUT of an upload in parts taken, in order.
  std::vector<RulesPartPut> partPuts() const;

  // Puts records in place that no operation of the double makes yet (shares, agreements, objects,
  // approvals). Runs with the rules' lock held.
  void seed(const std::function<void(RulesTables&, RulesDataTables&)>& change);

  // The scripted approving device: installed, replaced or removed (none). Once installed it
  // answers every request at once (see ScriptedApprover.hpp).
  void setScriptedApprover(std::shared_ptr<ScriptedApprover> script);
  std::shared_ptr<ScriptedApprover> scriptedApprover() const;
  // Gives the scripted device a session on the address's account, so that it is one of the
  // account's signed-in computers. Nothing for an address without an account or without a script.
  void signInScriptedApprover(const std::string& email);

  // The transcript every part is answered with while no other relay is set.
  static constexpr const char* transcribedPhrase = "Seven lanterns drift past the copper weir.";
  static base::Bytes transcribedReply();

 private:
  FakeService(RulesClock now, std::shared_ptr<DoubleRuleKnobs> knobs);

  std::shared_ptr<DoubleRuleKnobs> knobs_;
};

}  // namespace tallowmere
