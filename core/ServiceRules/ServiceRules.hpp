#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/AccountDeskHost.hpp"
#include "core/ServiceRules/ApprovalDeskHost.hpp"
#include "core/ServiceRules/ChangeFeed.hpp"
#include "core/ServiceRules/IntakeDeskHost.hpp"
#include "core/ServiceRules/ObjectDeskHost.hpp"
#include "core/ServiceRules/RecycledBuffers.hpp"
#include "core/ServiceRules/ReportDeskHost.hpp"
#include "core/ServiceRules/RuleKnobs.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"
#include "core/ServiceRules/RulesGate.hpp"
#include "core/ServiceRules/RulesHolds.hpp"
#include "core/ServiceRules/RulesIntake.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/RulesReportDesk.hpp"
#include "core/ServiceRules/RulesReportRecords.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/ServiceRules/RulesState.hpp"
#include "core/ServiceRules/RulesWaits.hpp"
#include "core/ServiceRules/RulesWebReading.hpp"
#include "core/ServiceRules/ScriptedAgreement.hpp"
#include "core/ServiceRules/ShareDeskHost.hpp"
#include "core/ServiceRules/TranscriptionRelay.hpp"
#include "core/Transcription/TranscriptionTransport.hpp"

namespace tallowmere {

class AccountRules;
class ScriptedApprover;

// The service's rules over its tables in memory, which the service double (core/ServiceDouble) and
// tallowmere-service both run: accounts, sessions, one-time codes, sealed keys, recovery, password
// rules, objects and the change feed, recordings, shares, reports, intake of events and crash
// reports, and account deletion, with the service's own refusals, limits and lifetimes. Inspection
// calls show what it holds. See README.md.
//
// The rules bend only where their `RuleKnobs` let them; the ones they are made with stay theirs for
// life, and the default ones are inert (the service's). One non-recursive lock guards everything.
// Every service call is first taken (and may be refused there), then runs its checks and changes as
// one critical section. Nothing waits while holding the lock, and no callback is called with it held.
// Each desk is lent, at its making, the gate every call goes through and a host of its own concern
// (`AccountDeskHost`, `ApprovalDeskHost`, …); the rules are all of them, privately.
class ServiceRules : public ServiceClient,
                     public TranscriptionTransport,
                     public std::enable_shared_from_this<ServiceRules>,
                     private RulesGate,
                     private RulesHolds,
                     private AccountDeskHost,
                     private ApprovalDeskHost,
                     private IntakeDeskHost,
                     private ObjectDeskHost,
                     private ReportDeskHost,
                     private ShareDeskHost {
 public:
  explicit ServiceRules(RulesClock now, std::shared_ptr<RuleKnobs> knobs = std::make_shared<RuleKnobs>());
  ServiceRules(const ServiceRules&) = delete;
  ServiceRules& operator=(const ServiceRules&) = delete;
  ~ServiceRules() override;

  // The client's parts, one desk per concern: each carries that concern's calls and what tests see
  // and script of it, lives as long as the double and takes its lock.
  RulesAccounts& account() override { return *accounts_; }
  RulesApprovals& approvals() override { return *approvals_; }
  RulesObjects& objects() override { return *objects_; }
  RulesObjects& recordings() override { return *objects_; }
  RulesShareDesk& shares() override { return *shareDesk_; }
  RulesReportDesk& reports() override { return *reportDesk_; }
  RulesIntake& intake() override { return *intake_; }
  // The web side: hand-overs redeemed by the page they open, and the readings they give.
  RulesWebReading& web() { return *web_; }

  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>& entityTag) override;

  // From now on every long poll answers at once and every wait of the double ends (the loopback
  // front, as it stops).
  void releaseHolds();
  static constexpr std::int64_t approvalSeconds = 600;
  static constexpr std::int64_t longestApprovalWait = 25;
  static constexpr std::chrono::milliseconds approvalLook{200};  // between looks of a long poll

  // The largest recording files, and the most part addresses one request hands out.
  static constexpr std::int64_t mostAudioBytes = 5'368'709'120;   // 5 GiB
  static constexpr std::int64_t mostVideoBytes = 12'884'901'888;  // 12 GiB, screen and camera
  static constexpr std::int64_t mostPartAddresses = 50;

  // The largest single objects an upload may declare.
  static constexpr std::int64_t mostImageBytes = 26'214'400;
  static constexpr std::int64_t mostObjectBytes = 5'242'880;
  static constexpr std::size_t mostShareSeals = 64;
  static constexpr std::size_t ownSealBytes = 28;
  static constexpr std::size_t shareSealBytes = 32;

  // The double's own addresses: storage addresses are "fake-storage://<token>", report uploads and
  // reads and the transcription route are on hosts of its own under ".invalid". Once a loopback
  // front serves it at `address` ("https://127.0.0.1:<port>/"), all of them are on the front:
  // "<address>storage/<token>", "<address>report-storage/…" and "<address>v1/transcriptions".
  // Addresses handed out before stop working.
  void serveAt(const std::string& address);
  std::string storageAddress(std::string_view token) const;
  // The double's clock, read under the lock.
  RulesMoment currentTime() const;
  // The moment its answers' "Date" header carries while the knobs set the clock off: the clock, set
  // off by it. None: the front writes its own (the system's time, as a service does).
  std::optional<RulesMoment> answerDate() const;
  std::string reportStorageAddress(std::string_view path) const;

  // The problem reports' limits.
  static constexpr std::int64_t reportsPerHour = 10;
  static constexpr std::int64_t reportsPerPage = 50;
  static constexpr std::int64_t messagesPerPage = 50;
  static constexpr std::size_t firstWordsLength = 80;

  // Transcription through the service: the allowance, and the double as the route's transport.
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string& accessToken) override;
  std::optional<std::string> transcriptionBaseURL() const override;
  std::shared_ptr<TranscriptionTransport> transcriptionTransport() const override;
  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token stop) override;
  // The whole seconds (rounded up) of the MP4 whose movie header lies anywhere in the bytes.
  static std::optional<std::int64_t> partSeconds(base::ByteView bytes);
  // Where counted parts are transcribed; none (the default): transcription is not offered. A part
  // the relay does not transcribe is given back to the allowance, and the client is told what became
  // of it without a word of the endpoint's own answer (which may name the key).
  void setTranscriptionRelay(std::shared_ptr<TranscriptionRelay> relay);
  // The seconds every account may have transcribed in a month (none until set).
  void setTranscriptionAllowance(std::int64_t secondsPerMonth);
  // Told of each one-time code sent, after the lock is released, so it may call the rules back: the
  // codes reach no mailbox otherwise.
  void setCodeSent(std::function<void(const RulesSentCode&)> codeSent);
  // The answer to the client for what the relay made of a part, before the allowance header.
  static TransportReply relayedAnswer(const TransportOutcome& relayed);

  // The largest events and diagnostics request bodies taken.
  static constexpr std::size_t eventsBodyLimit = 262'144;
  static constexpr std::size_t diagnosticsBodyLimit = 262'144;

  // The waits of the knobs' delays and the long poll's looks; the system's steady clock
  // unless a test puts its own in place (read under the lock by every wait).
  void setWaits(std::shared_ptr<RulesWaits> waits);

  void setClock(RulesClock now);

  // The fault that answered the last request taken on this thread, if the knobs gave one: the front
  // writes its status and Retry-After, which an outage in process cannot carry.
  static std::optional<RuleFault> faultOnThisThread();

  // Everything the double holds, copied under the lock.
  struct Snapshot {
    RulesTables tables;
    RulesDataTables data;
    RulesReportTables reports;
  };
  Snapshot snapshot() const;
  // Puts tables kept elsewhere in place of everything held (a service's store, at start); the
  // knobs stay as they are.
  void restore(Snapshot kept);
  // Runs `visit` on the tables with the lock held: how a keeper takes the records its requests
  // touched (each table notes the keys reached for a change) without copying whole tables.
  void withTables(const std::function<void(RulesTables&, RulesDataTables&, RulesReportTables&)>& visit);

 protected:
  // Runs the change on the tables with the lock held (the double plants rows no operation makes).
  void changeTables(const std::function<void(RulesTables&, RulesDataTables&)>& change);
  // Gives the account at the address a session for the device, with the lock held; nothing for an
  // address without an account.
  void signInDevice(const std::string& email, const ServiceDevice& device);

 private:
  // The rules as one of the interfaces a desk is lent at its making.
  template <typename Host>
  Host& lent() {
    return *this;
  }
  // The gate every desk's call goes through (RulesGate.hpp says what each is).
  std::mutex& lock() const override { return lock_; }
  RulesMoment now() const override { return now_(); }
  RulesMoment nowOffTheLock() const override;
  RuleKnobs& ruleKnobs() const override { return *knobs_; }
  void answerDelay() override;
  ServiceDone take(const char* method, std::string path, const std::optional<marlowgate::JSONObject>& body) override;
  ServiceResult<base::Bytes> takeBody(const char* method, std::string path,
                                      const std::optional<marlowgate::JSONObject>& body) override;
  bool losesThisAnswer() override;
  ServiceResult<Caller> caller(const std::string& accessToken, bool lockedToo) override;
  ServiceResult<Caller> callerWithDigest(const std::string& accessDigest, bool lockedToo) override;
  std::optional<base::UUID> accountIDAt(const std::string& email) const override;
  // The holds of the long polls (RulesHolds.hpp).
  void wait(double seconds, std::stop_token stop) override;
  std::shared_ptr<RulesWaits> currentWaits() const override;
  std::stop_token holdsToken() const override { return holds_.get_token(); }
  bool holdsReleased() const override { return holdsReleased_; }
  // What the desks are lent of the tables, with the lock held (the hosts' headers say what each is).
  RulesTables& accountTables() override { return tables_; }
  RulesDataTables& dataTables() override { return data_; }
  RulesReportTables& reportTables() override { return reports_; }
  ChangeFeed& changeFeed() override { return feed_; }
  RecycledBuffers& recycledParts() override { return recycledParts_; }
  const std::string& storageBase() const override { return storageBase_; }
  const std::string& reportBase() const override { return reportBase_; }
  std::optional<base::Bytes> readStorage(const std::string& url) override;
  bool sharePartsOpen(const std::string& partKey) const override;
  std::optional<ServiceResult<std::int64_t>> commitRecording(const base::UUID& accountID,
                                                             const base::UUID& uploadID) override;
  void dropRecordingUploads(const base::UUID& accountID, const base::UUID& fileID) override;
  ServiceResult<RulesReport*> ownReport(const std::string& accessToken, const base::UUID& reportID) override;
  ServiceResult<base::UUID> reportReader(const std::string& accessToken) override;
  ReportCreated created(RulesReport& report) override;
  ServiceResult<RulesAccounts::AccountSettings> accountSettings(const std::string& accessToken) override;
  SharingAgreement agreementView(const RulesAgreement& agreement, const base::UUID& viewer) const override;
  void stopShares(const RulesAgreement& agreement, const base::UUID& caller, bool deleteShared,
                  const std::optional<MomentSeal>& seal) override;
  std::vector<SharePartAddress> shareReadAddresses(const RulesShare& share) override;
  void answerAsk(const base::UUID& sender, const base::UUID& claimant, bool agree,
                 const std::optional<base::Bytes>& agreeProof, const base::UUID& shareID) override;
  ReportSummary summary(const RulesReport& report) const override;
  ReportDetail detail(const RulesReport& report) override;
  ServiceResult<RulesApproval*> lockedApproval(const base::UUID& id) override;
  ServiceResult<Caller> approverSession(const RulesApproval& approval, const std::string& accessToken) override;
  ServiceDone failIfScripted(const std::string& call) override;
  void scriptOffer(const base::UUID& id) override;
  void scriptCheck(const base::UUID& id) override;
  std::optional<RulesNotice> noteNotMe(const RulesApproval& approval) override;
  void tellNoticeSent(const std::optional<RulesNotice>& notice) override;
  // A part counted against its account's allowance while the relay transcribes it.
  struct CountedPart {
    base::UUID accountID;
    std::int64_t seconds = 0;
    std::int64_t total = 0;  // the account's seconds with this part's
    std::int64_t cap = 0;
    std::int64_t monthEnds = 0;
  };
  // The refusal of a part before it is measured (its caller, the knobs, the route); with the lock held.
  std::optional<TransportReply> partRefusal(const TransportRequest& request);
  // The refusal of a part of the seconds the relay measured (none: it is no part it forwards), or
  // the part counted; with the lock held.
  std::variant<TransportReply, CountedPart> countPart(const TransportRequest& request,
                                                      std::optional<std::int64_t> seconds);
  // The answer once the relay has had the part; a part not transcribed is given back. Takes the lock.
  TransportReply settlePart(const CountedPart& part, const TransportOutcome& relayed);
  // The storage addresses are signed and judged on the rules' clock.
  void signOnTheRulesClock();
  // Starts a new allowance month at nothing used once the counted one is over; with the lock held.
  void startMonthWhenOver();
  AccountRules rules() override;
  void tellCodeSent(const RulesSentCode& sent) override;
  const RulesAccount* accountAt(const std::string& email) const override;
  void removeAccount(const RulesAccount& account, const std::optional<PairSeals>& seals) override;

  mutable std::mutex lock_;
  // Set under both locks, so that it is read under either.
  mutable std::mutex clockLock_;
  RulesClock now_;
  bool holdsReleased_ = false;
  std::stop_source holds_;
  std::shared_ptr<RulesWaits> waits_ = std::make_shared<SteadyRulesWaits>();
  const std::shared_ptr<RuleKnobs> knobs_;
  std::function<void(const RulesSentCode&)> codeSent_;
  std::int64_t transcriptionSecondsPerMonth_ = 0;
  RulesTables tables_;
  RulesDataTables data_;
  // A replaced recording version's part buffers, for the parts of the next one (memory, not state).
  RecycledBuffers recycledParts_;
  RulesReportTables reports_;
  ChangeFeed feed_;
  std::string storageBase_ = "fake-storage://";
  std::string reportBase_ = "https://reports.double.invalid/";
  std::string transcriptionBase_ = "https://transcription.double.invalid/";
  std::shared_ptr<TranscriptionRelay> transcriptionRelay_;

  std::unique_ptr<RulesAccounts> accounts_;
  std::unique_ptr<RulesApprovals> approvals_;
  std::unique_ptr<RulesObjects> objects_;
  std::unique_ptr<RulesReportDesk> reportDesk_;
  std::unique_ptr<RulesShareDesk> shareDesk_;
  std::unique_ptr<RulesIntake> intake_;
  std::unique_ptr<RulesWebReading> web_;
};

}  // namespace tallowmere
