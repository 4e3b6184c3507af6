#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/ServiceDouble/DoubleKnobs.hpp"
#include "core/ServiceRules/RuleKnobs.hpp"

namespace tallowmere {

// The double's answers to the rules' questions: its knobs, its request log, the bodies it keeps for
// tests to read and its scripted approving device, under a lock of its own. The rules ask with their
// lock held, so this lock is always taken after theirs and never holds anything while a hook runs.
class DoubleRuleKnobs final : public RuleKnobs {
 public:
  DoubleKnobs read() const;
  void change(const std::function<void(DoubleKnobs&)>& change);
  // The newest accepted storage bodies, up to `keptBodyBytes` (the newest always stays).
  std::vector<base::Bytes> bodies() const;
  void setApprover(std::shared_ptr<ScriptedApprover> script);
  // Every part PUT taken, in order.
  std::vector<RulesPartPut> partPuts() const;

  void taken(const RulesRequest& request) override;
  std::vector<RulesRequest> requestsTaken() const override;
  bool unreachable() const override;
  std::optional<RuleFault> takeFault(std::string_view method, std::string_view path) override;
  bool takeLostAnswer(std::string_view method, std::string_view path) override;
  double answerDelay() const override;
  double rangeDelay() const override;
  std::optional<std::int64_t> dateOffsetSeconds() const override;

  bool refusesEveryEmail() const override;
  std::optional<SignInParameters> signInSettings() const override;
  bool refusesEveryCode() const override;
  std::optional<std::string> fixedCode() const override;
  bool takeDropAfterCommit() override;

  bool takeApprovalCallFailure(const std::string& call) override;
  void noticeSent(const std::string& email, const std::string& kind) override;
  bool refusesHandovers() const override;
  std::shared_ptr<ScriptedApprover> approver() const override;

  std::optional<ServedConfiguration> servedConfiguration() const override;
  EventsScript eventsScript() const override;
  std::optional<RuleFault> diagnosticsRefusal() const override;
  void diagnosticsReceived(const base::Bytes& body) override;

  void uploadStarting(const SyncUpload& upload) override;
  void holdPut() override;
  void holdGet() override;
  void bodyTaken(const SharedBytes& body) override;
  void partPutTaken(const RulesPartPut& put) override;
  bool refusesEveryRevision() const override;
  bool refusesRecordings() const override;
  bool takePartOutage() override;

  std::optional<std::string> shareRefusal() const override;
  bool takeLostCommitAnswer() override;
  bool hidesClaimsOf(const base::UUID& account) const override;
  bool takeClaimOutage() override;
  std::optional<std::string> takeClaimRefusal() override;
  bool takeLostClaimAnswer() override;
  std::optional<base::UUID> agreementPartnerShown(const base::UUID& agreement) const override;
  bool agreementWordsFromEitherSide() const override;
  std::optional<RulesPartners> partnersServedTo(const base::UUID& device) const override;

  std::optional<std::string> reportRefusal() const override;
  bool takeReportUploadExpiry() override;
  bool reportReadsLocked() const override;

  std::optional<RuleFault> transcriptionRefusal() const override;
  std::optional<std::int64_t> transcriptionCap() const override;
  bool withholdsTranscription() const override;

 private:
  // A copy of one knob, read under the lock.
  template <typename T>
  T get(T DoubleKnobs::*knob) const {
    std::lock_guard held(lock_);
    return knobs_.*knob;
  }

  mutable std::mutex lock_;
  DoubleKnobs knobs_;
  std::vector<RulesRequest> log_;
  std::deque<SharedBytes> bodies_;
  std::size_t bodyBytes_ = 0;
  std::vector<RulesPartPut> partPuts_;
  std::shared_ptr<ScriptedApprover> approver_;
};

}  // namespace tallowmere
