#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/SharedBytes.hpp"

namespace tallowmere {

class ScriptedApprover;

// A refusal given in place of a request's rule: its status (500 and above: the service cannot be
// reached, though a front still sends the status), its dotted code and its seconds to wait.
struct RuleFault {
  int status = 503;
  std::string code = "service.unavailable";
  std::optional<std::int64_t> retryAfter;
  bool operator==(const RuleFault&) const = default;
};

// Where the rules let someone else bend them: the points at which a test double may refuse, delay,
// script or watch what the rules would do. Every answer here is inert: the rules run as written, log
// nothing and hold nothing back. The service runs on this one alone; only the double
// (core/ServiceDouble) answers otherwise.
//
// The rules ask with their own lock held unless a member says otherwise, so an answer never calls
// the rules back. A "take" question is one-shot: answering yes uses the knob up.
class RuleKnobs {
 public:
  virtual ~RuleKnobs() = default;

  // Every request as taken: the route and the client's own JSON body. Outside the rules' lock.
  virtual void taken(const RulesRequest&) {}
  // The requests taken so far, oldest first (the rules keep none).
  virtual std::vector<RulesRequest> requestsTaken() const { return {}; }
  // Every request fails as unreachable once taken.
  virtual bool unreachable() const { return false; }
  // A refusal in place of this request's rule.
  virtual std::optional<RuleFault> takeFault(std::string_view /*method*/, std::string_view /*path*/) {
    return std::nullopt;
  }
  // The data-side request stands, but its answer is lost.
  virtual bool takeLostAnswer(std::string_view /*method*/, std::string_view /*path*/) { return false; }
  // Seconds the slow account operations and transcription parts wait before they are taken.
  virtual double answerDelay() const { return 0; }
  // Seconds every ranged read waits before it is taken.
  virtual double rangeDelay() const { return 0; }
  // The answers' "Date", set off from the rules' clock by so many seconds.
  virtual std::optional<std::int64_t> dateOffsetSeconds() const { return std::nullopt; }

  // Accounts and codes.
  virtual bool refusesEveryEmail() const { return false; }
  virtual std::optional<SignInParameters> signInSettings() const { return std::nullopt; }
  virtual bool refusesEveryCode() const { return false; }
  virtual std::optional<std::string> fixedCode() const { return std::nullopt; }
  // The next recovery-key replacement is stored, then its answer is lost.
  virtual bool takeDropAfterCommit() { return false; }

  // Device approval and hand-overs.
  virtual bool takeApprovalCallFailure(const std::string& /*call*/) { return false; }
  // Told of a not-me notice recorded, outside the rules' lock.
  virtual void noticeSent(const std::string& /*email*/, const std::string& /*kind*/) {}
  virtual bool refusesHandovers() const { return false; }
  // An approving device that answers every approval at once.
  virtual std::shared_ptr<ScriptedApprover> approver() const { return nullptr; }

  // Intake and the remote configuration.
  virtual std::optional<ServedConfiguration> servedConfiguration() const { return std::nullopt; }
  virtual EventsScript eventsScript() const { return EventsStore{}; }
  // Diagnostics refused with this status and code.
  virtual std::optional<RuleFault> diagnosticsRefusal() const { return std::nullopt; }
  // Given each diagnostics body, outside the rules' lock.
  virtual void diagnosticsReceived(const base::Bytes&) {}

  // Objects, the change feed and recordings.
  // Outside the rules' lock: before a single-object upload is taken, before a storage write is
  // taken, after a storage read's answer is fixed.
  virtual void uploadStarting(const SyncUpload&) {}
  virtual void holdPut() {}
  virtual void holdGet() {}
  // Each body a storage write accepted, and each part of an upload in parts taken (the rules keep
  // only what their tables name).
  virtual void bodyTaken(const SharedBytes&) {}
  virtual void partPutTaken(const RulesPartPut&) {}
  virtual bool refusesEveryRevision() const { return false; }
  virtual bool refusesRecordings() const { return false; }
  // This part write, and every one after the ones still let through, fails as unreachable.
  virtual bool takePartOutage() { return false; }

  // Shares, agreements and partners files.
  virtual std::optional<std::string> shareRefusal() const { return std::nullopt; }
  virtual bool takeLostCommitAnswer() { return false; }
  virtual bool hidesClaimsOf(const base::UUID& /*account*/) const { return false; }
  virtual bool takeClaimOutage() { return false; }
  virtual std::optional<std::string> takeClaimRefusal() { return std::nullopt; }
  virtual bool takeLostClaimAnswer() { return false; }
  // The partner account the agreement list names in place of the real one.
  virtual std::optional<base::UUID> agreementPartnerShown(const base::UUID& /*agreement*/) const {
    return std::nullopt;
  }
  // Agreement words are taken from either side, as the service once did.
  virtual bool agreementWordsFromEitherSide() const { return false; }
  // The partners file a device reads in place of its account's own.
  virtual std::optional<RulesPartners> partnersServedTo(const base::UUID& /*device*/) const { return std::nullopt; }

  // Problem reports.
  virtual std::optional<std::string> reportRefusal() const { return std::nullopt; }
  virtual bool takeReportUploadExpiry() { return false; }
  virtual bool reportReadsLocked() const { return false; }

  // Transcription: a refusal of every part, the month's allowance in place of the configured one,
  // and a route withheld although a relay is set.
  virtual std::optional<RuleFault> transcriptionRefusal() const { return std::nullopt; }
  virtual std::optional<std::int64_t> transcriptionCap() const { return std::nullopt; }
  virtual bool withholdsTranscription() const { return false; }
};

}  // namespace tallowmere
