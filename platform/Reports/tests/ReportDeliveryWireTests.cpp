// One report delivered over real HTTPS on loopback: the creation, three uploads whose bytes match
// the checksums the creation declared, their confirmations, and the transcript given up as
// unavailable after two tries.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <string>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/ReportTranscriber.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace tallowmere::platform {
namespace deliverywiretest {

using Server = tallowmere::testing::ScriptedHttpsServer;

// Takes the place of the system's log so that the test writes nothing there.
class SilentDeliveryLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Finds no words on each try, which is what drives the delivery to its retry and then to an
// unavailable transcript.
class NoWords final : public ReportTranscriber {
 public:
  std::optional<std::string> transcribe(const std::filesystem::path&, const std::filesystem::path&, const base::UUID&,
                                        const std::string&) override {
    return std::nullopt;
  }
};

class SignedIn final : public ReportsAccount {
 public:
  // Drawn once per object; the store, the draft and the ledger below all take it from here, so
  // they agree on whose report this is.
  base::UUID accountID = base::UUID::random();
  std::optional<Session> session() const override { return Session{accountID, "zoe@example.org"}; }
  bool recordsLocked() const override { return false; }
  // Runs the call at once with a fixed token and hands its result straight back.
  ServiceDone authorized(const Call& call) override { return call("access-token"); }
  void readRecordsLock() override {}
};

TEST(ReportDeliveryOverHTTPS, ReachesTheServiceWholeAndLeavesNothingBehind) {
  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/tallowmere-delivery-XXXXXX";
  const std::filesystem::path data = ::mkdtemp(pattern);
  Server server;
  auto account = std::make_shared<SignedIn>();
  ReportDraftStore store(data, account->accountID, nullptr);

  // The submitted draft with its three files.
  ReportDraft draft(base::UUID::random(), {1'700'000'000'000, 0});
  draft.state = ReportDraft::State::submitted;
  draft.accountID = account->accountID;
  draft.text = "It froze";
  draft.recording = ReportDraft::Recording{3};
  const auto imageID = base::UUID::random();
  draft.images = {{imageID, imageID.text() + ".jpg", "Shot", ReportImageSource::dropped, "image/jpeg", 5}};
  draft.transcript = ReportDraft::TranscriptState::pending;
  const std::string audioBytes(3000, 'a'), imageBytes = "jpeg!", diagnosticsBytes = R"({"kind":"diagnostics"})";
  // Writes one file and declares it in the draft. Size and checksum are taken from the same bytes
  // that go to disk, so a later mismatch means they changed on the way.
  auto attach = [&](const std::filesystem::path& file, const std::string& bytes, ReportAttachmentKind kind,
                    std::string localID) {
    ASSERT_TRUE(base::files::makeFolders(file.parent_path()));
    ASSERT_TRUE(base::files::writeAtomically(file, bytes));
    draft.attachments.push_back({std::move(localID), kind, std::nullopt, std::int64_t(bytes.size()),
                                 ReportChecksum::md5(base::bytesOf(bytes)), false});
  };
  // The order audio, image, diagnostics must match ids and kinds below, because the checks at the
  // end pair them by index.
  attach(store.descriptionFile(draft.clientID), audioBytes, ReportAttachmentKind::audio, "recording");
  attach(*store.imageFile(draft.clientID, draft.images[0]), imageBytes, ReportAttachmentKind::image, imageID.text());
  attach(store.diagnosticsFile(draft.clientID), diagnosticsBytes, ReportAttachmentKind::diagnostics, "diagnostics");
  // Written after the attachments are added: the sender is given only the draft's identifier and
  // the store, so what isn't on disk by now is not sent.
  ASSERT_TRUE(store.write(draft));

  // The service's answers, in the order the calls come.
  const std::string ids[] = {"b0000000-0000-4000-8000-000000000001", "b0000000-0000-4000-8000-000000000002",
                             "b0000000-0000-4000-8000-000000000003"};
  const std::string kinds[] = {"audio", "image", "diagnostics"};
  std::string attachments;
  // Builds one JSON object per attachment, with a comma before the second and third. The upload
  // addresses lead back to this same server under store/, apart from the service's own tm/ paths,
  // so one list records both kinds of request.
  for (int i = 0; i < 3; ++i)
    attachments += std::string(i ? "," : "") + R"({"id":")" + ids[i] + R"(","kind":")" + kinds[i] +
                   R"(","ordinal":1,"state":"waiting","upload":{"url":")" + server.address("store/" + kinds[i]) +
                   R"(","headers":{"Content-Type":"application/octet-stream"}}})";
  server.answer({201,
                 {},
                 R"({"id":"a0000000-0000-4000-8000-000000000001","supportId":"TM-9","status":"received",)"
                 R"("attachments":[)" +
                     attachments + "]}"});
  // Answers are queued in pairs because each file is uploaded and confirmed before the next one
  // starts.
  for (int i = 0; i < 3; ++i) {
    server.answer({200, {}, ""});  // the upload
    server.answer({204, {}, ""});  // its confirmation
  }
  server.answer({204, {}, ""});  // the transcript

  // The scripted server's own certificate is given as the authority, so the HTTPS connection can
  // be verified without the system's list.
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = server.certificateFile();
  auto service = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(server.address("tm/")), "2.1",
                                                      "417", std::make_shared<CurlServiceTransport>(settings));
  auto ledger = std::make_shared<marlowgate::ConsentLedger>(data, account->accountID);
  // The person agreed to the terms: the transcript's retry goes on its own.
  ASSERT_TRUE(ledger->record(marlowgate::TermsRecord{LegalDocuments::termsVersion,
                                                     LegalDocuments::policyVersion,
                                                     "2.1",
                                                     {1'700'000'000'000, 0},
                                                     marlowgate::Surface::linuxDesktop}));
  auto log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
      std::make_shared<SilentDeliveryLog>());
  base::ManualMainQueue main;
  // Holds the work put off for later, so the test decides when it runs and needn't wait. A deque
  // keeps its elements in place when one is added at the end, so work that is running may schedule
  // more.
  std::deque<std::function<void()>> retries;
  // The clock stands still, background work runs inside the call that starts it, and the timer
  // only stores its work, ignoring the delay. That makes the whole delivery run in a fixed order
  // on this thread.
  auto sender = ReportSender::make({store, account, service, ledger, log,
                                    [] {
                                      return marlowgate::Timestamp{1'700'000'000'000, 0};
                                    },
                                    std::make_shared<NoWords>(), &main, [](std::function<void()> work) { work(); },
                                    [&](double, std::function<void()> work) -> ReportSender::Cancel {
                                      retries.push_back(std::move(work));
                                      return [] {};
                                    }});
  // Since work runs inline, the creation, the uploads and the first transcript try are over when
  // this returns.
  sender->send(draft.clientID);
  // An ASSERT, because calling front() on an empty deque is undefined.
  ASSERT_EQ(retries.size(), 1u) << "the transcript is tried once more later";
  retries.front()();

  auto requests = server.requests();
  // One creation, three uploads with their confirmations, and one transcript: 1 + 3 * 2 + 1 = 8.
  // The first transcript try sends nothing. The indexes below rely on this count.
  ASSERT_EQ(requests.size(), 8u);
  EXPECT_EQ(requests[0].target, "/tm/v1/reports");
  auto created = marlowgate::JSONValue::parse(requests[0].body);
  ASSERT_TRUE(created);
  const auto& declared = *created->member("attachments")->array();
  for (int i = 0; i < 3; ++i) {
    // Uploads sit at 1, 3 and 5, and their confirmations at 2, 4 and 6.
    const auto& upload = requests[1 + 2 * i];
    EXPECT_EQ(upload.target, "/store/" + kinds[i]);
    EXPECT_TRUE(upload.complete);
    // Compares the bytes that arrived with the checksum sent in the creation request, not with the
    // local draft, so both messages are tested against each other.
    EXPECT_EQ(ReportChecksum::md5(base::bytesOf(upload.body)), *declared[i].member("md5")->string()) << kinds[i];
    // The upload address gets only the headers it asked for; the account's token must not travel
    // there.
    EXPECT_FALSE(upload.headers.contains("authorization"));
    EXPECT_EQ(requests[2 + 2 * i].target,
              "/tm/v1/reports/a0000000-0000-4000-8000-000000000001/attachments/" + ids[i] + "/complete");
  }
  // The last request comes from the retry, once the second try has found no words either.
  EXPECT_EQ(requests[7].body, R"({"state":"unavailable"})");
  // The whole delivery counts as one share, although the transcript took two tries.
  EXPECT_EQ(ledger->sharesNewestFirst().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(store.draftFolder(draft.clientID)));
  std::filesystem::remove_all(data);
}

}  // namespace deliverywiretest
}  // namespace tallowmere::platform
