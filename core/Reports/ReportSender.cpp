/*
 * Delivers submitted drafts to the service and keeps the ones that cannot go yet. sendWaiting
 * hands each draft of the signed-in account to send, which checks account and terms; deliver then
 * creates the report, uploads its attachments, sends the transcript and removes the draft.
 * Progress is written to the draft along the way, so a later pass resumes from it. Failures before
 * the transcript go through classify, which chooses the phase and whether to retry. `lock_` guards
 * the state in memory and is released before disk or network work.
 */
#include "core/Reports/ReportSender.hpp"

#include <algorithm>
#include <cmath>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Reports/ReportTranscriber.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using marlowgate::LogValue;

bool senderIsRefused(const std::optional<ServiceError>& error, int status) {
  return error && statusOf(*error) == status;
}

marlowgate::LogToken senderKindToken(ReportAttachmentKind kind) {
  switch (kind) {
    case ReportAttachmentKind::audio:
      return "audio";
    case ReportAttachmentKind::image:
      return "image";
    case ReportAttachmentKind::diagnostics:
      return "diagnostics";
  }
  return "image";
}

// The whole bytes of an attachment's file. None with `vanished` set when the file does not exist
// (or, for an image, when the draft holds no such image or names it by anything but its own plain
// name); none without it when the file exists but cannot be read.
std::optional<base::Bytes> senderFileData(const ReportDraftStore& store, const ReportDraft::Attachment& attachment,
                                          const ReportDraft& draft, bool& vanished) {
  vanished = false;
  std::optional<std::filesystem::path> file;
  switch (attachment.kind) {
    case ReportAttachmentKind::audio:
      // The upload is the single description file; the recording in the audio folder serves the
      // transcript.
      file = store.descriptionFile(draft.clientID);
      break;
    case ReportAttachmentKind::diagnostics:
      file = store.diagnosticsFile(draft.clientID);
      break;
    case ReportAttachmentKind::image:
      for (const auto& image : draft.images)
        if (image.id.text() == attachment.localID) {
          file = store.imageFile(draft.clientID, image);
          break;
        }
      break;
  }
  if (!file) {
    vanished = true;
    return std::nullopt;
  }
  auto bytes = base::files::readFile(*file);
  if (!bytes) {
    // The caller drops a vanished attachment for good, so just a not-found error counts; any other
    // read error keeps it in the draft.
    vanished = bytes.error().isNotFound();
    return std::nullopt;
  }
  return std::move(*bytes);
}

std::string senderContentType(const ReportDraft& draft, const ReportDraft::Attachment& attachment) {
  switch (attachment.kind) {
    case ReportAttachmentKind::audio:
      return "audio/mp4";
    case ReportAttachmentKind::diagnostics:
      return "application/json";
    case ReportAttachmentKind::image:
      for (const auto& image : draft.images)
        if (image.id.text() == attachment.localID) return image.contentType;
      // The request needs a type even when the draft no longer holds the image; senderFileData
      // later reports such an attachment as vanished.
      return "image/png";
  }
  return "application/octet-stream";
}

}  // namespace

// The sender must be owned by a shared_ptr, since queued sends and the retry timer reach it
// through weak_from_this.
std::shared_ptr<ReportSender> ReportSender::make(Setup setup) {
  return std::shared_ptr<ReportSender>(new ReportSender(std::move(setup)));
}

ReportSender::ReportSender(Setup setup) : setup_(std::move(setup)), notifier_(*setup_.mainQueue) {}

ReportSender::~ReportSender() {
  if (retry_) retry_();
}

void ReportSender::setPhase(const base::UUID& clientID, Phase phase) {
  {
    std::lock_guard guard(lock_);
    // The phase is copied here, because the comparison and the assignment below still need it when
    // the id is already present.
    auto [at, inserted] = phases_.try_emplace(clientID, phase);
    if (!inserted) {
      if (at->second == phase) return;
      at->second = std::move(phase);
    }
  }
  // Sent after the lock is released, so a listener that reads phases() does not meet a held lock.
  // An unchanged phase has returned above without a notice.
  notifier_.notifyChanged();
}

std::map<base::UUID, ReportSender::Phase> ReportSender::phases() const {
  std::lock_guard guard(lock_);
  return phases_;
}
std::optional<ReportSender::Phase> ReportSender::phase(const base::UUID& clientID) const {
  std::lock_guard guard(lock_);
  auto found = phases_.find(clientID);
  if (found == phases_.end()) return std::nullopt;
  return found->second;
}
int ReportSender::sentThisRun() const {
  std::lock_guard guard(lock_);
  return sentThisRun_;
}
std::optional<marlowgate::Timestamp> ReportSender::lastSentAt() const {
  std::lock_guard guard(lock_);
  return lastSentAt_;
}
std::optional<std::string> ReportSender::lastFailureCode() const {
  std::lock_guard guard(lock_);
  return lastFailureCode_;
}
void ReportSender::setFirstSent(std::function<void()> firstSent) {
  std::lock_guard guard(lock_);
  firstSent_ = std::move(firstSent);
}
void ReportSender::setBackoff(double first, double most) {
  std::lock_guard guard(lock_);
  firstBackoff_ = first;
  mostBackoff_ = most;
  // Takes effect from the next scheduled retry; one already scheduled keeps its delay.
  backoff_ = first;
}
double ReportSender::backoff() const {
  std::lock_guard guard(lock_);
  return backoff_;
}

// Counts a draft as waiting until its attachments are stored. One that lacks just its transcript
// is left out here, though sendWaiting still picks it up.
std::vector<ReportDraft> ReportSender::waiting() const {
  std::vector<ReportDraft> out;
  for (auto& draft : setup_.store.all())
    if (draft.state == ReportDraft::State::submitted && !draft.allStored()) out.push_back(std::move(draft));
  return out;
}

ReportSender::Diagnostics ReportSender::diagnostics() const {
  // Counted before the lock is taken, because waiting() reads the drafts from disk.
  const int waitingCount = static_cast<int>(waiting().size());
  std::lock_guard guard(lock_);
  return {sentThisRun_, waitingCount, lastSentAt_, lastFailureCode_};
}

void ReportSender::sendWaiting() {
  if (!termsAgreed()) return;
  auto session = setup_.account->session();
  if (!session) return;
  for (const auto& draft : setup_.store.all()) {
    // A draft submitted under another account stays on disk untouched until that account is signed
    // in. Drafts with all attachments stored are let through, as their transcript may still be
    // pending.
    if (draft.state != ReportDraft::State::submitted || draft.accountID != session->accountID) continue;
    // Queued work does not keep the sender alive, and it carries the id instead of the draft so
    // that send reads the document as it is when the work runs.
    setup_.run([weak = weak_from_this(), clientID = draft.clientID] {
      if (auto sender = weak.lock()) sender->send(clientID);
    });
  }
}

void ReportSender::send(const base::UUID& clientID) {
  {
    std::lock_guard guard(lock_);
    // An id already in the set is being sent right now. The second call returns at once, so one
    // draft is not delivered twice at the same time.
    if (!running_.insert(clientID).second) return;
  }
  // Frees the id on each way out of send, early returns included; otherwise one failed pass would
  // block the draft for as long as this sender lives.
  struct Finish {
    ReportSender& sender;
    base::UUID clientID;
    ~Finish() {
      std::lock_guard guard(sender.lock_);
      sender.running_.erase(clientID);
    }
  } finish{*this, clientID};

  // Read after the id is claimed, so it shows what an earlier pass last wrote, or that the draft
  // was removed.
  auto draft = setup_.store.read(clientID);
  if (!draft || draft->state != ReportDraft::State::submitted) return;
  auto session = setup_.account->session();
  if (!session || draft->accountID != session->accountID) {
    setup_.log->info(LogCategories::reports, "report.draft_kept", {{"reason", LogValue::token("account")}});
    return;
  }
  // The report carries the person's words, pictures, voice and the computer's facts: like
  // everything else of theirs, it waits for the terms however it was sent.
  if (!termsAgreed()) {
    setup_.log->info(LogCategories::reports, "report.draft_kept", {{"reason", LogValue::token("terms")}});
    return setPhase(clientID, WaitingForTerms{});
  }
  deliver(*draft);
}

// Without a ledger the terms count as agreed and nothing is held back for them.
bool ReportSender::termsAgreed() const {
  return !setup_.consentLedger || ConsentModel::termsAgreed(*setup_.consentLedger);
}

// Needs `draft.report` to be set. The sent report is stored before the phase changes, so a
// listener that sees Received already finds it through sentReport, which also works after the
// draft's folder is gone.
void ReportSender::received(const ReportDraft& draft) {
  {
    std::lock_guard guard(lock_);
    sent_.insert_or_assign(draft.clientID, *draft.report);
  }
  setPhase(draft.clientID, Received{draft.report->supportID});
}

std::optional<ReportDraft::Sent> ReportSender::sentReport(const base::UUID& clientID) const {
  std::lock_guard guard(lock_);
  auto found = sent_.find(clientID);
  if (found == sent_.end()) return std::nullopt;
  return found->second;
}

void ReportSender::deliver(ReportDraft& draft) {
  const auto clientID = draft.clientID;
  if (draft.allStored())
    received(draft);
  else
    setPhase(clientID, Sending{});

  std::optional<ServiceError> failure;
  bool otherFailure = false;
  // An earlier pass created the report but did not finish it. Asking first means a report the
  // service no longer has ends the draft instead of being created once more.
  if (draft.report && !draft.allStored()) {
    if (isGone(draft.report->id, failure)) return end(clientID);
    if (failure) return classify(draft, failure);
  }
  if (!draft.allStored()) {
    failure = sendWhole(draft, otherFailure);
    if (failure || otherFailure) return classify(draft, failure);
  }
  // For a draft stored in an earlier pass this repeats the call above, and setPhase gives no
  // second notice for an equal phase.
  received(draft);
  {
    std::lock_guard guard(lock_);
    // Reset before the transcript step, so a retry scheduled there begins with the shortest delay.
    backoff_ = firstBackoff_;
  }
  if (draft.transcript == ReportDraft::TranscriptState::pending) sendTranscript(draft);
  // A pending transcript keeps the draft and its audio on disk for the next try. In the other
  // states nothing is left to send, so the folder goes.
  if (draft.transcript != ReportDraft::TranscriptState::pending) {
    setup_.store.remove(clientID);
    received(draft);
  }
}

// True just for a 404. When the records are locked the report cannot be looked at, which says
// nothing about its existence, so sending goes on. Other errors are handed back through `failure`,
// and the caller must check it when the answer is false.
bool ReportSender::isGone(const base::UUID& reportID, std::optional<ServiceError>& failure) {
  if (setup_.account->recordsLocked()) return false;
  auto answer = setup_.account->authorizedResult<ReportDetail>(
      [&](const std::string& token) { return setup_.service->reports().report(token, reportID); });
  if (answer) return false;
  if (statusOf(answer.error()) == 404) return true;
  if (statusOf(answer.error()) == 403 && codeOf(answer.error()) == "keys.records_locked") return false;
  failure = answer.error();
  return false;
}

void ReportSender::end(const base::UUID& clientID) {
  setup_.store.remove(clientID);
  setPhase(clientID, Ended{});
  setup_.log->info(LogCategories::reports, "report.draft_ended");
}

// Builds the whole request from the draft on each call, with the draft's own client id. sendWhole
// calls it on each pass, and again when an upload is refused, to get a current answer with its
// upload details.
ServiceResult<ReportCreated> ReportSender::create(const ReportDraft& draft) {
  ReportRequest request;
  request.clientID = draft.clientID;
  request.text = draft.text;
  request.build = draft.build.value_or(0);
  request.appVersion = draft.appVersion.value_or("");
  request.deviceModel = draft.deviceModel.value_or("");
  request.osVersion = draft.osVersion.value_or("");
  request.wordsVersion = draft.wordsVersion;
  request.transcriptExpected = draft.transcript == ReportDraft::TranscriptState::pending;
  // The order matters: adopt pairs the answer with the draft by kind and by position within the
  // kind.
  for (const auto& attachment : draft.attachments)
    request.attachments.push_back(
        {attachment.kind, senderContentType(draft, attachment), attachment.bytes, attachment.md5});
  return setup_.account->authorizedResult<ReportCreated>(
      [&](const std::string& token) { return setup_.service->reports().createReport(token, request); });
}

void ReportSender::adopt(const ReportCreated& created, ReportDraft& draft) {
  draft.report = ReportDraft::Sent{created.id, created.supportID};
  std::map<ReportAttachmentKind, std::int64_t> counts;
  for (auto& attachment : draft.attachments) {
    // Ordinals start at 1 for each kind: audio, image, image, diagnostics get 1, 1, 2, 1, so the
    // second image is paired with the answer's image 2.
    const auto ordinal = ++counts[attachment.kind];
    for (const auto& answered : created.attachments) {
      if (answered.kind != attachment.kind || answered.ordinal != ordinal) continue;
      attachment.attachmentID = answered.id;
      // Set but never cleared, so an attachment the draft already counts as stored is not uploaded
      // again.
      if (answered.stored) attachment.stored = true;
      break;
    }
  }
  std::vector<ReportDraft::Attachment> kept;
  for (auto& attachment : draft.attachments) {
    // An attachment the answer does not list has no place to be uploaded to, so it is logged and
    // leaves the draft.
    const bool listed = attachment.attachmentID &&
                        std::ranges::any_of(created.attachments, [&](const ReportCreated::Attachment& answered) {
                          return answered.id == *attachment.attachmentID;
                        });
    if (listed) {
      kept.push_back(std::move(attachment));
    } else {
      setup_.log->error(LogCategories::reports, "report.attachment_swept",
                        {{"kind", LogValue::token(senderKindToken(attachment.kind))}});
    }
  }
  draft.attachments = std::move(kept);
}

void ReportSender::writeLedger(ReportDraft& draft) {
  std::optional<double> seconds;
  // A number read from the document: only a finite one in the recorder's range is passed on.
  if (draft.recording && std::isfinite(draft.recording->seconds))
    seconds = std::clamp(draft.recording->seconds, 0.0, 600.0);
  if (setup_.consentLedger)
    (void)ConsentModel::recordReportShare(*setup_.consentLedger, draft.report->supportID, seconds,
                                          static_cast<std::int64_t>(draft.images.size()),
                                          !reportTrimmed(draft.text).empty(), draft.wordsVersion, setup_.now());
  draft.ledgerWritten = true;
  // Saved at once, so a later pass over the same draft does not enter the share a second time.
  setup_.store.write(draft);
}

// None means success only while `otherFailure` is false: a file that exists but cannot be read
// also returns none, with the flag set. Callers must look at both.
std::optional<ServiceError> ReportSender::sendWhole(ReportDraft& draft, bool& otherFailure) {
  auto created = create(draft);
  if (!created) return created.error();
  adopt(*created, draft);
  // Saved before the first upload, so the report and attachment ids survive a pass that stops
  // midway and the next one knows the report exists.
  setup_.store.write(draft);
  if (!draft.ledgerWritten) writeLedger(draft);

  // Allows one renewal of the upload details for the whole pass, not one for each attachment.
  bool replaced = false;
  // Looks the attachment up in `created` by reference, so after a renewal it uses the fresh upload
  // details. An entry without upload details needs no transfer and counts as done.
  auto put = [&](const base::Bytes& bytes, const base::UUID& attachmentID) -> ServiceDone {
    for (const auto& answered : created->attachments)
      if (answered.id == attachmentID) {
        if (!answered.upload) return {};
        return setup_.service->reports().putReportAttachment(bytes, *answered.upload);
      }
    return {};
  };
  auto complete = [&](const base::UUID& attachmentID) {
    return setup_.account->authorized([&](const std::string& token) {
      return setup_.service->reports().completeReportAttachment(token, draft.report->id, attachmentID);
    });
  };

  // The index moves on only past a stored attachment. When a vanished one is erased, the same
  // index already points at the next.
  for (std::size_t index = 0; index < draft.attachments.size();) {
    auto& attachment = draft.attachments[index];
    if (attachment.stored) {
      ++index;
      continue;
    }
    if (!attachment.attachmentID || !draft.report) return ServiceError(ServiceBadAnswer{});
    const auto attachmentID = *attachment.attachmentID;
    // After a renewal `created` is newer than the answer adopt read, and may show as stored an
    // attachment the draft does not.
    if (std::ranges::any_of(created->attachments, [&](const ReportCreated::Attachment& answered) {
          return answered.id == attachmentID && answered.stored;
        })) {
      attachment.stored = true;
      ++index;
      continue;
    }
    bool vanished = false;
    auto bytes = senderFileData(setup_.store, attachment, draft, vanished);
    if (!bytes) {
      if (!vanished) {
        otherFailure = true;
        return std::nullopt;
      }
      // The file is gone for good: a later pass could never send it either.
      setup_.log->error(LogCategories::reports, "report.attachment_swept",
                        {{"kind", LogValue::token(senderKindToken(attachment.kind))}});
      draft.attachments.erase(draft.attachments.begin() + static_cast<std::ptrdiff_t>(index));
      setup_.store.write(draft);
      continue;
    }
    auto uploaded = put(*bytes, attachmentID);
    // A refused upload is tried once more with the details of a fresh create; with `replaced` set,
    // a later 403 ends the pass.
    if (!uploaded && senderIsRefused(uploaded.error(), 403) && !replaced) {
      auto fresh = create(draft);
      if (!fresh) return fresh.error();
      created = std::move(fresh);
      replaced = true;
      uploaded = put(*bytes, attachmentID);
    }
    if (!uploaded) return uploaded.error();
    auto confirmed = complete(attachmentID);
    // On a 409 the bytes are put again and the confirmation is asked for once more; a second
    // failure ends the pass.
    if (!confirmed && senderIsRefused(confirmed.error(), 409)) {
      if (auto again = put(*bytes, attachmentID); !again) return again.error();
      confirmed = complete(attachmentID);
      if (!confirmed) return confirmed.error();
    }
    if (!confirmed) {
      // Just refusals are logged for the attachment; an unreachable service is logged by classify
      // as a kept draft.
      if (std::holds_alternative<ServiceRefused>(confirmed.error()))
        setup_.log->error(LogCategories::reports, "report.upload_failed",
                          {{"kind", LogValue::token(senderKindToken(attachment.kind))}});
      return confirmed.error();
    }
    draft.attachments[index].stored = true;
    // Saved after each file, so a pass that stops at the third attachment does not upload the
    // first two again.
    setup_.store.write(draft);
    ++index;
  }

  std::function<void()> firstSent;
  {
    std::lock_guard guard(lock_);
    ++sentThisRun_;
    lastSentAt_ = setup_.now();
    // Copied under the lock because setFirstSent may replace it meanwhile; the call itself runs
    // later on the main queue.
    firstSent = firstSent_;
  }
  notifier_.notifyChanged();
  setup_.log->info(LogCategories::reports, "report.sent",
                   {{"attachments", LogValue::count(static_cast<std::int64_t>(draft.attachments.size()))}});
  if (firstSent) setup_.mainQueue->post(std::move(firstSent));
  return std::nullopt;
}

void ReportSender::sendTranscript(ReportDraft& draft) {
  if (!draft.report) return;
  std::optional<std::string> text;
  if (setup_.transcriber)
    text = setup_.transcriber->transcribe(setup_.store.audioFolder(draft.clientID),
                                          setup_.store.transcriptFolder(draft.clientID), draft.clientID,
                                          draft.report->supportID);
  ++draft.transcriptAttempts;
  // With no text on the first try the count goes from 0 to 1, and the draft is saved for a retry.
  // On the second it reaches 2 and the code goes on to put an empty transcript, which tells the
  // service that none is coming. Having no transcriber takes the same path.
  if (!text && draft.transcriptAttempts <= 1) {
    setup_.store.write(draft);
    scheduleRetry();
    return;
  }
  const auto reportID = draft.report->id;
  auto put = setup_.account->authorized(
      [&](const std::string& token) { return setup_.service->reports().putReportTranscript(token, reportID, text); });
  if (put) {
    if (text) {
      draft.transcript = ReportDraft::TranscriptState::sent;
    } else {
      draft.transcript = ReportDraft::TranscriptState::unavailable;
      setup_.log->error(LogCategories::reports, "report.transcript_failed");
    }
    const marlowgate::LogToken outcome = text ? marlowgate::LogToken("attached") : marlowgate::LogToken("unavailable");
    setup_.log->info(LogCategories::reports, "report.transcript_sent", {{"outcome", LogValue::token(outcome)}});
  } else if (statusOf(put.error()) == 404) {
    // The report is gone from the service, so no transcript can be attached. Leaving the pending
    // state lets deliver remove the draft.
    draft.transcript = ReportDraft::TranscriptState::unavailable;
    setup_.log->info(LogCategories::reports, "report.draft_ended");
  } else {
    setup_.log->error(LogCategories::reports, "report.transcript_failed");
    // The state stays pending, so deliver keeps the draft and the retry transcribes and puts
    // again.
    scheduleRetry();
  }
  setup_.store.write(draft);
}

// Turns a failed pass into a phase. An unreachable service and the refusals 401 and 429 wait and
// schedule a retry; everything else becomes Failed without one. A Failed draft is still submitted,
// so a sendWaiting started for another reason tries it again.
void ReportSender::classify(ReportDraft& draft, const std::optional<ServiceError>& failure) {
  ++draft.sendAttempts;
  const auto clientID = draft.clientID;
  if (failure && std::holds_alternative<ServiceUnreachable>(*failure)) {
    setup_.store.write(draft);
    setPhase(clientID, WaitingForNetwork{});
    setup_.log->info(LogCategories::reports, "report.draft_kept", {{"reason", LogValue::token("unreachable")}});
    scheduleRetry();
    return;
  }
  if (failure && std::holds_alternative<ServiceRefused>(*failure)) {
    const auto& refused = std::get<ServiceRefused>(*failure);
    draft.lastFailureCode = refused.code;
    setup_.store.write(draft);
    {
      std::lock_guard guard(lock_);
      lastFailureCode_ = refused.code;
    }
    notifier_.notifyChanged();
    setup_.log->error(LogCategories::reports, "report.send_failed", {{"status", LogValue::count(refused.status)}});
    if (refused.status == 401 || refused.status == 429) {
      setPhase(clientID, WaitingForNetwork{});
      scheduleRetry();
    } else {
      setPhase(clientID, Failed{refused.code});
    }
    return;
  }
  // Reached by service errors that are neither unreachable nor a refusal, such as a bad answer,
  // and by a local file that could not be read, where `failure` is none.
  draft.lastFailureCode = "report.send_failed";
  setup_.store.write(draft);
  {
    std::lock_guard guard(lock_);
    lastFailureCode_ = "report.send_failed";
  }
  notifier_.notifyChanged();
  setup_.log->error(LogCategories::reports, "report.send_failed");
  setPhase(clientID, Failed{"report.send_failed"});
}

void ReportSender::scheduleRetry() {
  Cancel previous;
  double delay = 0;
  {
    std::lock_guard guard(lock_);
    // One timer serves all drafts, since sendWaiting goes through them all; a new retry therefore
    // replaces the previous one.
    previous = std::move(retry_);
    delay = backoff_;
    // The delay doubles up to the limit: with a first of 5 and a most of 60, the waits are 5, 10,
    // 20, 40, 60 and then 60 again.
    backoff_ = std::min(backoff_ * 2, mostBackoff_);
  }
  // Cancelling and scheduling call outside code, so both happen with the lock released; it is
  // taken again just to keep the new cancel function.
  if (previous) previous();
  auto cancel = setup_.after(delay, [weak = weak_from_this()] {
    if (auto sender = weak.lock()) sender->sendWaiting();
  });
  std::lock_guard guard(lock_);
  retry_ = std::move(cancel);
}

}  // namespace tallowmere
