// Delivery of submitted drafts: the order of calls, what is written back after each step, how a
// cut-off delivery resumes, how failures are classified and how the back-off grows.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/ReportTranscriber.hpp"
#include "core/Reports/tests/ReportsTestLog.hpp"
#include "core/Reports/tests/ScriptedReportService.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace sendertest {

using namespace tallowmere;
using namespace reportstest;

// Fixed IDs, so that calls and addresses can be compared as whole texts. fromText gives an
// optional that is dereferenced at once, so each literal here must parse. clientID names the draft
// and its folder, imageID is the draft's own name for the picture, and the attachment IDs are what
// the scripted service hands out.
const base::UUID clientID = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID accountID = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const base::UUID reportID = *base::UUID::fromText("A0000000-0000-4000-8000-000000000001");
const base::UUID imageID = *base::UUID::fromText("A0000000-0000-4000-8000-000000000002");
const base::UUID audioAttachment = *base::UUID::fromText("B0000000-0000-4000-8000-000000000001");
const base::UUID imageAttachment = *base::UUID::fromText("B0000000-0000-4000-8000-000000000002");
const base::UUID diagnosticsAttachment = *base::UUID::fromText("B0000000-0000-4000-8000-000000000003");

// Stands in for an engine that finds no text. No test here sets text, so each call returns
// nullopt, which the sender counts as a failed try.
class NoTextTranscriber final : public ReportTranscriber {
 public:
  int calls = 0;
  std::optional<std::string> text;
  std::optional<std::string> transcribe(const std::filesystem::path&, const std::filesystem::path&, const base::UUID&,
                                        const std::string&) override {
    ++calls;
    return text;
  }
};

class ReportSenderTest : public ::testing::Test {
 protected:
  // Prepares a signed-in account that has agreed to the current terms; without either, send would
  // keep the draft instead of delivering it. No test here drains main_, so what they assert must
  // hold as soon as the sender's call returns.
  void SetUp() override {
    account_->signedIn = ReportsAccount::Session{accountID, "zoe@example.org"};
    agreeToTheTerms();
    sender_ = ReportSender::make({store_, account_, service_, ledger_, keptLog(lines_),
                                  [] {
                                    // The time stands still, so nothing a test compares depends on
                                    // when it runs.
                                    return marlowgate::Timestamp{1'700'000'000'000, 3600};
                                  },
                                  transcriber_, &main_,
                                  [this](std::function<void()> work) {
                                    // Work given to the worker runs inside the call, so its
                                    // effects can be asserted on the next line. runs_ counts what
                                    // was handed over here, which is not the same as the number of
                                    // deliveries: the first test sends once and retries once, yet
                                    // ends with a count of 1.
                                    ++runs_;
                                    work();
                                  },
                                  [this](double seconds, std::function<void()> work) -> ReportSender::Cancel {
                                    // A retry is recorded but does not start until a test calls
                                    // pending_. One piece of work is held at a time, the latest.
                                    // The returned cancel adds to cancelled_ and leaves pending_
                                    // as it is.
                                    retries_.push_back(seconds);
                                    pending_ = std::move(work);
                                    return [this] { ++cancelled_; };
                                  }});
  }

  // Adds a record and replaces none, so calling it with another version models a person whose
  // latest answer is to other terms. ASSERT_TRUE leaves this function alone when it fails; the
  // calling test goes on.
  void agreeToTheTerms(int policyVersion = LegalDocuments::policyVersion) {
    ASSERT_TRUE(ledger_->record(marlowgate::TermsRecord{LegalDocuments::termsVersion,
                                                        policyVersion,
                                                        "2.1",
                                                        {1'700'000'000'000, 0},
                                                        marlowgate::Surface::linuxDesktop}));
  }

  // A submitted draft with a recording, one image and the diagnostics file, as the composer leaves it.
  ReportDraft submittedDraft() {
    // Writes the attachment files but not the draft itself: a test changes the returned value as
    // it needs and then calls store_.write. Since a finished delivery removes the folder, a test
    // that sends again calls this again to get the files back.
    ReportDraft draft(clientID, {1'700'000'000'000, 0});
    draft.state = ReportDraft::State::submitted;
    draft.accountID = accountID;
    draft.text = "It froze";
    // The odd hundredth shows the rounding: the share record counts whole seconds upwards, so
    // 61.01 becomes 62 in the first test.
    draft.recording = ReportDraft::Recording{61.01};
    draft.images = {{imageID, imageID.text() + ".png", "Shot", ReportImageSource::screenshot, "image/png", 4}};
    draft.transcript = ReportDraft::TranscriptState::pending;
    // Size and MD5 are taken from the same bytes that go to disk, so the declaration matches the
    // file. No attachment ID is set and stored is false, as before any contact with the service.
    auto file = [&](const std::filesystem::path& path, std::string bytes, ReportAttachmentKind kind,
                    std::string localID) {
      EXPECT_TRUE(base::files::makeFolders(path.parent_path()));
      EXPECT_TRUE(base::files::writeAtomically(path, bytes));
      draft.attachments.push_back({localID, kind, std::nullopt, static_cast<std::int64_t>(bytes.size()),
                                   ReportChecksum::md5(base::bytesOf(bytes)), false});
    };
    // The order matters: tests reach the recording, the image and the diagnostics as
    // attachments[0], [1] and [2], recordingOnly keeps the first by resizing to 1, and the uploads
    // are expected in this order.
    file(store_.descriptionFile(clientID), "m4a-bytes", ReportAttachmentKind::audio, "recording");
    file(*store_.imageFile(clientID, draft.images[0]), "png!", ReportAttachmentKind::image, imageID.text());
    file(store_.diagnosticsFile(clientID), "{}", ReportAttachmentKind::diagnostics, "diagnostics");
    return draft;
  }

  // Builds the service's answer to a creation. round becomes the last part of each upload address,
  // so a test can tell a fresh address from an old one: round "2" gives the recording
  // ".../audio/2". The two flags say what the service already holds; the diagnostics file is
  // reported as missing each time.
  static ReportCreated created(bool audioStored = false, bool imageStored = false, std::string round = "1") {
    auto upload = [&](std::string name) {
      return ReportCreated::Upload{"https://storage.example/" + name + "/" + round, {{"Content-Type", "x"}}};
    };
    // The image comes first here while the draft lists the recording first. A sender that paired
    // the two lists by position would put the recording at the image's address, and the expected
    // calls would not match.
    return {reportID,
            "TM-42",
            ReportStatus::received,
            {{imageAttachment, ReportAttachmentKind::image, 1, imageStored, upload("image")},
             {audioAttachment, ReportAttachmentKind::audio, 1, audioStored, upload("audio")},
             {diagnosticsAttachment, ReportAttachmentKind::diagnostics, 1, false, upload("diagnostics")}}};
  }

  // Reads the draft afresh, so assertions see what was written back and not a copy in memory. The
  // draft must still exist, because the result is dereferenced; once the folder is gone, tests
  // check the path instead.
  ReportDraft onDisk() { return *store_.read(clientID); }

  // Members are built in this order and destroyed in reverse. The folder comes first because the
  // store and the ledger take its path, and so it is removed after they are gone; lines_ must
  // precede store_, whose initializer passes it to keptLog.
  TemporaryFolder data_;
  std::shared_ptr<KeptLines> lines_ = std::make_shared<KeptLines>();
  ReportDraftStore store_{data_.path, accountID, keptLog(lines_)};
  std::shared_ptr<TestReportsAccount> account_ = std::make_shared<TestReportsAccount>();
  std::shared_ptr<ScriptedReportService> service_ = std::make_shared<ScriptedReportService>();
  std::shared_ptr<marlowgate::ConsentLedger> ledger_ =
      std::make_shared<marlowgate::ConsentLedger>(data_.path, accountID);
  std::shared_ptr<NoTextTranscriber> transcriber_ = std::make_shared<NoTextTranscriber>();
  base::ManualMainQueue main_;
  std::shared_ptr<ReportSender> sender_;
  int runs_ = 0;
  int cancelled_ = 0;
  std::vector<double> retries_;
  std::function<void()> pending_;
};

TEST_F(ReportSenderTest, ADeliveryUploadsEachAttachmentWithItsChecksumThenGivesUpTheTranscriptAfterTwoTries) {
  ASSERT_TRUE(store_.write(submittedDraft()));
  // Two answers are scripted but one creation is expected. The spare means that a wrong second
  // creation would be answered and then show up in the list of calls.
  service_->created = {created(), created()};
  sender_->send(clientID);

  // Each file is put and confirmed before the next one starts, so a cut-off leaves at most one
  // file uploaded but unconfirmed. The failed transcript try adds no call here. takeCalls also
  // empties the list, so the next check sees later calls alone.
  EXPECT_EQ(service_->takeCalls(),
            (std::vector<std::string>{"create", "put https://storage.example/audio/1",
                                      "complete " + audioAttachment.text(), "put https://storage.example/image/1",
                                      "complete " + imageAttachment.text(), "put https://storage.example/diagnostics/1",
                                      "complete " + diagnosticsAttachment.text()}));
  const auto& request = service_->requests.at(0);
  // Follows from the draft's pending transcript: the service is told at creation that a text may
  // come later.
  EXPECT_TRUE(request.transcriptExpected);
  ASSERT_EQ(request.attachments.size(), 3u);
  EXPECT_EQ(request.attachments[0].contentType, "audio/mp4");
  EXPECT_EQ(request.attachments[1].contentType, "image/png");
  EXPECT_EQ(request.attachments[2].contentType, "application/json");
  // What arrived at each address is exactly what was declared for it.
  const std::vector<std::string> names{"audio", "image", "diagnostics"};
  // Compares in the request's order: names[i] must describe request.attachments[i], so a mix-up of
  // files or addresses shows as a wrong checksum.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& bytes = service_->uploaded.at("https://storage.example/" + names[i] + "/1");
    EXPECT_EQ(ReportChecksum::md5(bytes), request.attachments[i].md5) << names[i];
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), request.attachments[i].bytes) << names[i];
  }
  // Whole on the service; the transcript failed once, so the draft waits with its count.
  EXPECT_EQ(sender_->phase(clientID), ReportSender::Phase(ReportSender::Received{"TM-42"}));
  auto waiting = onDisk();
  EXPECT_TRUE(waiting.allStored());
  EXPECT_TRUE(waiting.ledgerWritten);
  EXPECT_EQ(waiting.transcriptAttempts, 1);
  EXPECT_EQ(waiting.transcript, ReportDraft::TranscriptState::pending);
  // The failed transcript plans a retry with the first wait of 30 seconds, although the delivery
  // itself succeeded.
  EXPECT_EQ(retries_, std::vector<double>{30});
  // The report counts as sent once all attachments are stored, even though the draft is still on
  // disk for its transcript.
  EXPECT_EQ(sender_->sentThisRun(), 1);
  EXPECT_TRUE(sender_->waiting().empty()) << "a draft whose transcript alone is pending is not waiting";

  // The retry fires: no creation again, the second failure is put as unavailable, the folder goes.
  pending_();
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(service_->takeCalls(), std::vector<std::string>{"transcript unavailable"});
  EXPECT_FALSE(std::filesystem::exists(store_.draftFolder(clientID)));
  // One try in the first pass and one in the retry. After the second, the service is told that no
  // text will come, which lets the draft end.
  EXPECT_EQ(transcriber_->calls, 2);

  auto shares = ledger_->sharesNewestFirst();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].reference, "TM-42");
  // The recording is counted in seconds, rounded up from 61.01 to 62; the other kinds are counted
  // in pieces.
  EXPECT_EQ(shares[0].sent,
            (std::vector<marlowgate::SentItem>{{"recording", 62}, {"images", 1}, {"text", 1}, {"diagnostics", 1}}));
  // Two tries failed but transcript_failed appears once: the second failure is logged as the
  // outcome "unavailable" instead.
  EXPECT_EQ(lines_->texts(), (std::vector<std::string>{"report.sent attachments=3", "report.transcript_failed",
                                                       "report.transcript_sent outcome=unavailable"}));
}

TEST_F(ReportSenderTest, ADeliveryCutOffBetweenTwoUploadsResumesWithOnlyTheMissingOne) {
  // Rebuilds by hand the state a stopped delivery leaves: the report exists, the recording is
  // confirmed, and the share record is written. The image has an ID but is not marked stored, as
  // if the program ended after the upload and before the answer was saved.
  auto draft = submittedDraft();
  draft.report = ReportDraft::Sent{reportID, "TM-42"};
  draft.attachments[0].attachmentID = audioAttachment;
  draft.attachments[0].stored = true;
  draft.attachments[1].attachmentID = imageAttachment;
  draft.attachments[2].attachmentID = diagnosticsAttachment;
  draft.ledgerWritten = true;
  // With no transcript wanted, the draft has nothing left to wait for after its uploads, so its
  // folder must go in this same pass.
  draft.transcript = ReportDraft::TranscriptState::notWanted;
  ASSERT_TRUE(store_.write(draft));
  // The service already holds the image: the repeated creation says so.
  service_->created = {created(true, true)};
  sender_->send(clientID);
  // A draft that already has a report asks for it first, then repeats the creation to get upload
  // addresses. The recording is skipped on the draft's word and the image on the service's, which
  // leaves the diagnostics file.
  EXPECT_EQ(service_->takeCalls(),
            (std::vector<std::string>{"report", "create", "put https://storage.example/diagnostics/1",
                                      "complete " + diagnosticsAttachment.text()}));
  EXPECT_TRUE(ledger_->sharesNewestFirst().empty()) << "the share record is written once per report";
  EXPECT_FALSE(std::filesystem::exists(store_.draftFolder(clientID)));
}

TEST_F(ReportSenderTest, RefusedUploadsAndConfirmationsAreRepeatedOnce) {
  // The recording alone, its files written afresh each time (a delivered draft's folder is gone).
  auto recordingOnly = [this] {
    auto draft = submittedDraft();
    draft.transcript = ReportDraft::TranscriptState::notWanted;
    // The image and diagnostics files still lie in the folder and draft.images still names the
    // picture. What is sent follows the attachments list, so just the recording goes out.
    draft.attachments.resize(1);
    return draft;
  };
  auto draft = recordingOnly();
  ASSERT_TRUE(store_.write(draft));

  // A 403 from the storage asks for the report again and uploads to the fresh address.
  service_->created = {created(), created(false, false, "2")};
  // One refusal is scripted, for the first upload; the second upload succeeds. The address ending
  // in /2 in the calls proves that the new creation's answer was used and not the first one.
  service_->puts = {std::unexpected(refusedWith(403, "storage.refused"))};
  sender_->send(clientID);
  EXPECT_EQ(service_->takeCalls(),
            (std::vector<std::string>{"create", "put https://storage.example/audio/1", "create",
                                      "put https://storage.example/audio/2", "complete " + audioAttachment.text()}));
  EXPECT_EQ(sender_->phase(clientID), ReportSender::Phase(ReportSender::Received{"TM-42"}));

  // A 409 on the confirmation uploads and confirms once more.
  ASSERT_TRUE(store_.write(recordingOnly()));
  // A single creation is enough here: after a 409 the same address is used again, unlike after a
  // 403, which needs a new one.
  service_->created = {created()};
  service_->completes = {std::unexpected(refusedWith(409))};
  sender_->send(clientID);
  EXPECT_EQ(
      service_->takeCalls(),
      (std::vector<std::string>{"create", "put https://storage.example/audio/1", "complete " + audioAttachment.text(),
                                "put https://storage.example/audio/1", "complete " + audioAttachment.text()}));

  // A second 403 in one pass fails the delivery with the storage's code; the draft stays.
  ASSERT_TRUE(store_.write(recordingOnly()));
  // Both uploads are refused, one for each creation. The sender must stop there and not go on
  // asking for addresses.
  service_->created = {created(), created()};
  service_->puts = {std::unexpected(refusedWith(403, "storage.refused")),
                    std::unexpected(refusedWith(403, "storage.refused"))};
  sender_->send(clientID);
  EXPECT_EQ(sender_->phase(clientID), ReportSender::Phase(ReportSender::Failed{"storage.refused"}));
  // The whole pass counts as one attempt, although two uploads were refused in it. No retry is
  // planned for a failed delivery, so the draft waits with its code until it is sent again.
  EXPECT_EQ(onDisk().sendAttempts, 1);
  EXPECT_EQ(onDisk().lastFailureCode, "storage.refused");
  EXPECT_TRUE(retries_.empty());
}

TEST_F(ReportSenderTest, FailuresAreClassifiedAndTheBackoffDoublesUpToItsCap) {
  struct Case {
    std::string name;
    ServiceError error;
    ReportSender::Phase phase;
    bool retried;
  };
  // Failures that may pass by themselves, among them a 401 and a 429, wait for the network and are
  // retried. A 400 fails with the service's own code, and an answer that cannot be used gets the
  // general code.
  for (const auto& c : std::vector<Case>{
           {"unreachable", ServiceUnreachable{}, ReportSender::WaitingForNetwork{}, true},
           {"401", refusedWith(401), ReportSender::WaitingForNetwork{}, true},
           {"429", refusedWith(429, "rate.limited"), ReportSender::WaitingForNetwork{}, true},
           {"400", refusedWith(400, "report.invalid"), ReportSender::Failed{"report.invalid"}, false},
           {"a bad answer", ServiceBadAnswer{}, ReportSender::Failed{"report.send_failed"}, false},
       }) {
    retries_.clear();
    // Each case overwrites the draft with a new one, so sendAttempts starts from 0 and must be 1
    // after every case.
    ASSERT_TRUE(store_.write(submittedDraft()));
    service_->created = {std::unexpected(c.error)};
    sender_->send(clientID);
    EXPECT_EQ(sender_->phase(clientID), c.phase) << c.name;
    EXPECT_EQ(retries_.size(), c.retried ? 1u : 0u) << c.name;
    EXPECT_EQ(onDisk().sendAttempts, 1) << c.name;
  }

  // Waits of 30, 60, 120, 240, 480, then 900 each time, until a delivery reaches the service whole.
  sender_->setBackoff(30, 900);
  retries_.clear();
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(store_.write(submittedDraft()));
    service_->created = {std::unexpected(ServiceError(ServiceUnreachable{}))};
    sender_->send(clientID);
  }
  // Each wait is twice the one before, up to the cap: 480 would give 960, which is cut to 900, and
  // the seventh wait stays there.
  EXPECT_EQ(retries_, (std::vector<double>{30, 60, 120, 240, 480, 900, 900}));
  // cancelled_ is not cleared between the parts. The three retried cases cancel twice, as the
  // first has nothing before it; each of the seven sends then cancels one, the first of them the
  // retry left by the 429 case. That makes 9.
  EXPECT_EQ(cancelled_, 2 + 7) << "each new retry cancels the one before";
  auto whole = submittedDraft();
  // Leaves the transcriber out, so the return to 30 comes from the finished uploads and no
  // transcript retry plays a part.
  whole.transcript = ReportDraft::TranscriptState::notWanted;
  ASSERT_TRUE(store_.write(whole));
  service_->created = {created()};
  sender_->send(clientID);
  EXPECT_EQ(sender_->backoff(), 30);
}

TEST_F(ReportSenderTest, AGoneReportEndsTheDraftAndAVanishedFileIsDroppedNotRetriedForever) {
  auto draft = submittedDraft();
  draft.report = ReportDraft::Sent{reportID, "TM-42"};
  draft.attachments[0].attachmentID = audioAttachment;
  ASSERT_TRUE(store_.write(draft));
  // The draft knows its report, so the sender asks for it before anything else. The 404 ends the
  // draft at once: no creation follows, and the files go with the folder.
  service_->details = {std::unexpected(refusedWith(404, "report.not_found"))};
  sender_->send(clientID);
  EXPECT_EQ(service_->takeCalls(), std::vector<std::string>{"report"});
  EXPECT_EQ(sender_->phase(clientID), ReportSender::Phase(ReportSender::Ended{}));
  EXPECT_FALSE(std::filesystem::exists(store_.draftFolder(clientID)));

  // The image file was deleted behind the draft's back: logged as swept, the rest goes out.
  auto fresh = submittedDraft();
  fresh.transcript = ReportDraft::TranscriptState::notWanted;
  ASSERT_TRUE(store_.write(fresh));
  // Removed after the draft was written, so the draft still lists three attachments. Two are left
  // to send, which is the attachments=2 logged below.
  std::filesystem::remove(*store_.imageFile(clientID, fresh.images[0]));
  lines_->lines.clear();
  service_->created = {created()};
  sender_->send(clientID);
  EXPECT_EQ(sender_->phase(clientID), ReportSender::Phase(ReportSender::Received{"TM-42"}));
  EXPECT_EQ(lines_->texts(),
            (std::vector<std::string>{"report.attachment_swept kind=image", "report.sent attachments=2"}));
  EXPECT_FALSE(std::filesystem::exists(store_.draftFolder(clientID)));
}

TEST_F(ReportSenderTest, DraftsOfNoOrAnotherAccountAreKeptWithoutAPhase) {
  auto draft = submittedDraft();
  // Any ID other than the signed-in account's would do; clientID is simply at hand.
  draft.accountID = clientID;
  ASSERT_TRUE(store_.write(draft));
  sender_->send(clientID);
  sender_->sendWaiting();
  EXPECT_EQ(runs_, 0) << "waiting drafts of another account are passed over";
  EXPECT_EQ(sender_->phase(clientID), std::nullopt);
  // Two calls, one line: send tells why the draft is kept, while sendWaiting passes over it
  // silently.
  EXPECT_EQ(lines_->texts(), std::vector<std::string>{"report.draft_kept reason=account"});
  EXPECT_TRUE(service_->takeCalls().empty());
  EXPECT_EQ(sender_->diagnostics().waiting, 1) << "waiting counts the drafts of every account";
}

// No road sends before the current terms are agreed: with newer terms unanswered, neither a
// report the person sends there and then nor one that goes on its own leaves; it stays on disk,
// and once the terms are agreed the waiting ones go.
TEST_F(ReportSenderTest, NoReportLeavesBeforeTheCurrentTermsAreAgreed) {
  // One way a report can leave, with the phase expected while the terms are unanswered. A person
  // who presses send is told what it waits for; a report that goes on its own shows no phase.
  struct Road {
    const char* name;
    std::function<void(ReportSender&)> send;
    std::optional<ReportSender::Phase> phase;  // what the window is told meanwhile
  };
  // The order matters, because both rows use the same sender and clientID. Each lap ends in the
  // phase Received, so the row that expects no phase must be the first.
  const Road roads[] = {
      {"sent on its own", [](ReportSender& sender) { sender.sendWaiting(); }, std::nullopt},
      {"sent by hand", [&](ReportSender& sender) { sender.send(clientID); }, ReportSender::WaitingForTerms{}},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    // SetUp, or the lap before, has already recorded the current version. The record added last
    // decides, so this older one closes the way again.
    agreeToTheTerms(LegalDocuments::policyVersion - 1);
    ASSERT_TRUE(store_.write(submittedDraft()));
    runs_ = 0;
    (void)service_->takeCalls();
    lines_->lines.clear();
    road.send(*sender_);
    EXPECT_EQ(runs_, 0);
    EXPECT_TRUE(service_->takeCalls().empty()) << "nothing reached the service";
    EXPECT_EQ(sender_->phase(clientID), road.phase);
    EXPECT_EQ(sender_->diagnostics().waiting, 1) << "the report is kept";

    agreeToTheTerms();
    service_->created = {created()};
    // Whichever way was tried first, the kept draft goes with the waiting ones, in one run of the
    // worker.
    sender_->sendWaiting();
    EXPECT_EQ(runs_, 1);
    EXPECT_EQ(sender_->phase(clientID), ReportSender::Phase(ReportSender::Received{"TM-42"}));
  }
}

}  // namespace sendertest
