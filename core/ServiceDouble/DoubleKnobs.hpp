#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/RulesState.hpp"

namespace tallowmere {

// Which requests a one-shot fault acts on: the method (empty: any) and the start of the path as
// the double logs it ("storage" for storage reads and writes).
struct DoubleRequestMatch {
  std::string method;
  std::string pathPrefix;
  bool operator==(const DoubleRequestMatch&) const = default;
  bool matches(std::string_view requestMethod, std::string_view path) const {
    return (method.empty() || method == requestMethod) && path.starts_with(pathPrefix);
  }
};

// A refusal the double gives once in place of a request's rule.
struct DoubleFault {
  DoubleRequestMatch on;
  int status = 503;  // 500 and above: the service cannot be reached (the front still sends the status)
  std::string code = "service.unavailable";
  std::optional<std::int64_t> retryAfter;
  bool operator==(const DoubleFault&) const = default;
};

// The settings that make the double misbehave on purpose, or answer in a scripted way. Every one
// is read and written under the knobs' own lock (see `FakeService::knobs` and `changeKnobs`); the
// one-shot ones clear themselves when they act. The rules reach them only as `RuleKnobs`
// (`DoubleRuleKnobs`).
struct DoubleKnobs {
  // Every call is kept in the request log (`requests`); off, none is.
  bool keepsRequestLog = true;
  // Every call is logged, then fails as unreachable.
  bool unreachable = false;
  // Sign-up refuses every address as taken.
  bool refusesEveryEmail = false;
  // Sign-in parameters answer this salt and these parameters for every address.
  std::optional<SignInParameters> scriptedSignInSettings;
  // Every one-time code counts as wrong.
  bool refusesEveryCode = false;
  // Every one-time code sent is this value instead of a random one.
  std::optional<std::string> fixedCode;
  // Told of every one-time code sent, after the rules' lock is released, so it may call the
  // double back (read `latestCode`, say).
  std::function<void(const RulesSentCode&)> codeSent;
  // Seconds the slow operations (sign-up start and completion, sign-in parameters, password,
  // recovery-key and recovery changes, account deletion) wait before they are logged.
  double answerDelay = 0;
  // One-shot: the next recovery-key replacement is stored, then the call fails as unreachable.
  bool commitThenDropAnswer = false;
  // How the events intake answers.
  EventsScript eventsScript = EventsStore{};
  // Diagnostics are refused with this status and code (500 and above: unreachable).
  struct DiagnosticsRefusal {
    int status = 0;
    std::string code;
  };
  std::optional<DiagnosticsRefusal> refusesDiagnosticsWith;
  // Given each diagnostics request body, outside the rules' lock.
  std::function<void(const base::Bytes&)> diagnosticsReceived;
  // The remote configuration served; none: not published.
  std::optional<ServedConfiguration> servedConfiguration;

  // Called with each single-object upload before it is logged, outside the rules' lock.
  std::function<void(const SyncUpload&)> uploadStarting;
  // The bytes of accepted storage bodies that `objectBodies` keeps at most (the newest body is
  // always kept): the list shares its bodies with the stored objects, so without a bound every
  // version of every recording ever replaced would stay in memory for the double's life.
  std::size_t keptBodyBytes = 64 * 1'048'576;
  // Every change-feed request is refused 409 "sync.unknown_revision".
  bool refusesEveryRevision = false;
  // Called by each storage read after its answer is fixed, outside the lock: holds reads back.
  std::function<void()> holdGets;
  // Called by each storage write before it is taken, outside the lock: holds writes back.
  std::function<void()> holdPuts;
  // Every share creation is refused 409 with this code.
  std::optional<std::string> refusesSharesWith;
  // One-shot: the next share commit that takes effect answers as unreachable.
  bool losesNextCommitAnswer = false;
  // Accounts whose claimed list reads empty.
  std::set<base::UUID> hidesClaimsOf;
  // One-shot claim faults: fail as unreachable (nothing changes); refuse with a code (403 for
  // "share.wrong_key", else 409); make the claim and lose its answer.
  bool failsNextClaim = false;
  std::optional<std::string> refusesNextClaimWith;
  bool losesNextClaimAnswer = false;
  // Agreement id → the partner account the agreement list names in place of the real one.
  std::map<base::UUID, base::UUID> answersAgreementWith;
  // Agreement words are taken from either side (as the service once did): the asker may agree to
  // its own ask, anyone may acknowledge. Off, agree and decline come only from the asked account
  // and the acknowledgement only from the asker after the other agreed.
  bool agreementWordsFromEitherSide = false;
  // Recording uploads are refused as of an unknown kind.
  bool refusesRecordings = false;
  // Part PUTs that still pass before every further one fails as unreachable; none: no outage.
  std::optional<std::int64_t> partsLeftBeforeOutage;
  // Seconds every ranged read waits before it is logged.
  double rangeDelay = 0;
  // Every report creation is refused 400 with this code.
  std::optional<std::string> reportRefusal;
  // The next this many report attachment uploads are refused as expired.
  std::int64_t reportUploadExpires = 0;
  // Every report read and change is refused as if the records were locked.
  bool reportReadsLocked = false;
  // The monthly transcription allowance of every account, in seconds.
  std::int64_t capSeconds = 72'000;
  bool offersTranscription = true;
  // A refusal answered to every transcription part while set.
  struct TranscriptionRefusal {
    int status = 0;
    std::string code;
    std::optional<std::int64_t> retryAfter;
    bool operator==(const TranscriptionRefusal&) const = default;
  };
  std::optional<TranscriptionRefusal> transcriptionRefusal;
  // One-shot: the next matching request is logged and refused so, before its rule runs.
  std::optional<DoubleFault> failsNextRequest;
  // While set: every matching request is logged and refused so (a service that stays down).
  std::optional<DoubleFault> failsEveryRequest;
  // The approving side's calls that fail as unreachable (after being logged) while their count
  // lasts: "offer", "wrong" and "approve".
  std::map<std::string, std::int64_t> approvalCallsToFail;
  // Told of every not-me notice recorded (e-mail, device kind), after the lock is released.
  std::function<void(const std::string&, const std::string&)> noticeSent;
  // Every hand-over is refused 404 "request.not_found".
  bool refusesHandovers = false;
  // When set, the "Date" of every answer of the routes is the double's clock set off by this many
  // seconds (above 0: ahead): a service whose clock differs from the computer's. None: the front
  // writes the system's time, as a service does.
  std::optional<std::int64_t> dateOffsetSeconds;
  // Device id → the partners file that device reads in place of its account's own: a service
  // keeping one computer on an older copy. Writes still go to the account's file.
  std::map<base::UUID, RulesPartners> partnersServedTo;
  // One-shot: the next matching request of the data side takes effect, then its answer is lost
  // (the caller sees the service unreachable). Refused requests leave it waiting.
  std::optional<DoubleRequestMatch> losesNextAnswer;
};

}  // namespace tallowmere
