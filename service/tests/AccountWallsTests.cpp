// Every id belongs to the account that made it: a second account, signed in on the service
// program, names the first account's devices, objects, revisions, uploads, parts, shares,
// agreements, reports and approvals on every route that takes them, and each is refused with its
// code, while the first account's state, read back with its own token, is as it was. On each store.
#include <gtest/gtest.h>

#include <regex>

#include "base/Digest.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/Service/Wire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "service/tests/ServiceOnEachStore.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

// The tests here run against a real service process: SetUp starts it and signs up Ada, Bob and
// Carol. Calls go through the typed client, and each outcome is boiled down to a short text such
// as "404 request.not_found" so that it can be compared with a literal. Ada's side is checked
// another way: stateOf reads raw answers with her token into one text, taken once before Bob acts
// and again afterwards, and the two must be equal. That comparison holds only while nothing
// between the two reads changes Ada's account on purpose, so her own state is built before the
// first read.
std::string wallsNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// A refusal by the service keeps its status and code, so 404 with code "request.not_found" becomes
// "404 request.not_found". The other errors carry no code to compare and become a fixed word,
// which no expected refusal equals.
std::string wallsRefusal(const ServiceError& error) {
  if (const auto* refused = std::get_if<ServiceRefused>(&error))
    return std::to_string(refused->status) + " " + refused->code;
  return std::holds_alternative<ServiceUnreachable>(error) ? "unreachable" : "bad answer";
}

// Only whether there is a value is looked at, never the value itself, so this takes an outcome of
// any type, one of void included.
template <typename T>
std::string wallsOutcome(const std::expected<T, ServiceError>& outcome) {
  return outcome ? "ok" : wallsRefusal(outcome.error());
}

// The id must be text that UUID::fromText accepts, since its result is dereferenced without a
// check. Only literals are passed.
ServiceDevice wallsDevice(const char* id, const char* model) {
  return ServiceDevice{*base::UUID::fromText(id), "linux", std::nullopt, std::nullopt, model};
}

using WallsStore = ServiceStoreKind;

class AccountWalls : public ::testing::TestWithParam<WallsStore> {
 protected:
  // The id is chosen here and handed to signUp, not read from the answer. The session stays empty
  // until SetUp fills it, so token() means something only after that.
  struct Account {
    std::string email;
    base::UUID id = base::UUID::random();
    ServiceDevice device;
    ServiceSession session;
    const std::string& token() const { return session.accessToken; }
  };

  // The PostgreSQL database is emptied and handed to the process before start(). A fatal failure
  // here makes GoogleTest skip the test's body, so the tests may rely on three signed-in accounts.
  void SetUp() override {
    service = std::make_unique<ServiceProcess>(root / "data");
    if (GetParam().postgres) {
      auto database = serveOnEmptiedDatabase(*service);
      ASSERT_TRUE(database) << database.error();
    }
    ASSERT_TRUE(service->start()) << service->failure;
    // Pointers, so that each session lands in the fixture's own member and not in a copy.
    for (Account* account : {&ada, &bob, &carol}) {
      auto session = service->signUp(account->email, secret, account->device, account->id);
      ASSERT_TRUE(session) << account->email;
      account->session = *session;
    }
  }
  // Ends the service while the fixture is still whole. The folder is declared before the service,
  // so it outlives it in the members' destruction too.
  void TearDown() override { service.reset(); }

  // What the account's own token reads of it, every route that lists or reads what it holds; the
  // addresses signed afresh for each read and the moment of the read are left out.
  std::string stateOf(const Account& account, const std::vector<std::string>& reads) {
    // Matches the whole member up to the value's closing quote and keeps the name, so
    // "lastSeenAt":"2026-01-01" becomes "lastSeenAt":"…". A null value does not match and stays,
    // so a change from null to a text still shows. The raw string needs its own delimiter because
    // the pattern itself holds a parenthesis followed by a quote.
    static const std::regex fresh(R"re("(url|downloadUrl|lastSeenAt)":"[^"]*")re");
    // Made at the first read and kept for the later ones. It takes the service's own certificate
    // as its authority, from the folder of the running service.
    if (!reader) {
      platform::CurlServiceTransport::Settings settings;
      settings.certificateAuthorities = service->folder() / "certificate.pem";
      reader = std::make_unique<platform::CurlServiceTransport>(settings);
    }
    std::string state;
    for (const auto& path : reads) {
      // address() ends in a slash, so the path's leading one is dropped; each path given must
      // therefore begin with a slash.
      const ServiceRequest request{
          "GET", service->address() + path.substr(1), {{"Authorization", "Bearer " + account.token()}}, std::nullopt};
      const auto answer = reader->perform(request);
      // The path and status go into the text beside the body, so a route that starts refusing
      // shows as a difference even if its body does not. A read without an answer is written down
      // too and does not stop the others.
      state += path + " " + (answer ? std::to_string(answer->status) + " " + base::textOf(answer->body) : "no answer") +
               "\n";
    }
    return std::regex_replace(state, fresh, "\"$1\":\"…\"");
  }

  // Declared before root, which is initialized from it: members are initialized in the order of
  // their declaration.
  testsupport::TemporaryFolder folder{"tallowmere-walls"};
  const std::filesystem::path root = folder.path();
  std::unique_ptr<ServiceProcess> service;
  std::unique_ptr<platform::CurlServiceTransport> reader;
  const base::Bytes secret = base::bytesOf("a secret");
  // The three devices have fixed ids that differ from one another, so a test can name another
  // account's computer simply by passing that account's device. The empty session is filled in
  // SetUp.
  Account ada{
      "ada@example.org", base::UUID::random(), wallsDevice("0a0a0a0a-0000-4000-8000-00000000000a", "Ada's"), {}};
  Account bob{
      "bob@example.org", base::UUID::random(), wallsDevice("0b0b0b0b-0000-4000-8000-00000000000b", "Bob's"), {}};
  Account carol{
      "carol@example.org", base::UUID::random(), wallsDevice("0c0c0c0c-0000-4000-8000-00000000000c", "Carol's"), {}};
};

// All accounts share one secret, so these sign-ins succeed and the device id is the only thing in
// question. The service does not refuse a device id held by another account: it answers with a
// different one.
TEST_P(AccountWalls, ASecondAccountSigningInWithTheFirstsDeviceIdGetsAnIdOfItsOwn) {
  const auto before = stateOf(ada, {"/v1/devices"});
  // Bob's sign-in, sign-up and recovery each name Ada's computer.
  auto signedIn = service->client().account().signIn(bob.email, secret, ada.device);
  // The sign-in must succeed: the wall shows in the id given back, not in a refusal.
  ASSERT_TRUE(signedIn) << wallsRefusal(signedIn.error());
  EXPECT_NE(signedIn->session.deviceID, ada.device.id);
  auto again = service->client().account().signIn(bob.email, secret, ada.device);
  ASSERT_TRUE(again);
  // Were a new id given each time, Bob's list would grow with every sign-in and the exact
  // comparison of his list further down would fail.
  EXPECT_EQ(again->session.deviceID, signedIn->session.deviceID) << "the same id at every sign-in";
  // A third account naming the same computer. Its id must differ from Ada's and also from the one
  // Bob was given, so the replacement depends on the account and not on the named id alone.
  const Account dan{"dan@example.org", base::UUID::random(), ada.device, {}};
  auto signedUp = service->signUp(dan.email, secret, dan.device, dan.id);
  ASSERT_TRUE(signedUp);
  EXPECT_NE(signedUp->deviceID, ada.device.id);
  EXPECT_NE(signedUp->deviceID, signedIn->session.deviceID);
  auto recovery = service->client().account().recoveryOpen(dan.email, base::bytesOf("recovery secret"));
  ASSERT_TRUE(recovery);
  // Completing the recovery signs Dan in on the computer he names, again Ada's. It must lead to
  // the id his sign-up was given, so all three ways in agree on one id for an account and a
  // computer.
  auto recovered = service->client().account().recoveryComplete(
      recovery->recoveryToken,
      NewPassword{
          secret, base::bytesOf("sixteen byte salt"), KDFParameters::standard(),
          KeyCopy{base::bytesOf("copy"), base::bytesOf("nonce"), KDFParameters::standard(), base::bytesOf("s")}},
      ada.device);
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->deviceID, signedUp->deviceID);

  // Ada's computer is still signed in, with its refresh token, and her list is as it was.
  EXPECT_EQ(wallsOutcome(service->client().account().keys(ada.token())), "ok");
  // Equal although Ada's token was just used, because stateOf blanks lastSeenAt.
  EXPECT_EQ(stateOf(ada, {"/v1/devices"}), before);
  // Comes after the last read with Ada's first access token; from here on that token is not used
  // again.
  auto refreshed = service->client().account().refresh(ada.session.refreshToken);
  ASSERT_TRUE(refreshed) << wallsRefusal(refreshed.error());
  EXPECT_EQ(refreshed->deviceID, ada.device.id);
  // Bob's list names his computer by the id he was given, as the current one.
  auto listed = service->client().approvals().devices(again->session.accessToken);
  ASSERT_TRUE(listed);
  std::vector<base::UUID> ids;
  for (const auto& device : *listed) ids.push_back(device.id);
  // The whole list is compared, order included: the computer of his sign-up first, then the one id
  // that his two sign-ins share. A third entry, or Ada's id, would fail it.
  EXPECT_EQ(ids, (std::vector<base::UUID>{bob.device.id, signedIn->session.deviceID}));
  // Ada signing in again on her own computer keeps its id.
  auto adaAgain = service->client().account().signIn(ada.email, secret, ada.device);
  ASSERT_TRUE(adaAgain);
  EXPECT_EQ(adaAgain->session.deviceID, ada.device.id);
}

// One test and not one per route, because every case runs against the same state of Ada's: a
// refused call must leave nothing behind, so the next case can start from the same snapshot.
TEST_P(AccountWalls, EveryRouteRefusesTheFirstAccountsIdsToASecondAccount) {
  auto& client = service->client();
  // Ada's state: a stored object, an upload started, a recording upload with a part, a committed
  // share, an agreement asked of Carol, a report with an attachment and an approval asked.
  const base::UUID record = base::UUID::random();
  const base::Bytes details = base::bytesOf("sealed details");
  // Base revision 0 starts an object that is not stored yet, and the size is that of the bytes put
  // below. The request is used again later, copied with the stored revision as its base.
  const SyncUpload upload{SyncObjectKind::details, record, record, wallsNow(), wallsNow(), "sealed", 1,
                          std::ssize(details),     0};
  auto started = client.objects().startUpload(ada.token(), upload);
  ASSERT_TRUE(started);
  ASSERT_TRUE(client.objects().putObject(details, started->url));
  auto revision = client.objects().commitUpload(ada.token(), started->uploadID);
  ASSERT_TRUE(revision);
  const base::UUID other = base::UUID::random();
  // Left open on purpose, with no body put and no commit, so that there is an upload of Ada's for
  // Bob to try to commit.
  auto pending = client.objects().startUpload(
      ada.token(), SyncUpload{SyncObjectKind::details, other, other, wallsNow(), wallsNow(), "sealed", 1, 4, 0});
  ASSERT_TRUE(pending) << wallsRefusal(pending.error());
  const base::UUID file = base::UUID::random();
  // 252 bytes at a part size of 100 make two parts, of 204 and 48 bytes. Only the first is put, so
  // the upload stays open and has one part to list.
  auto recording = client.recordings().startRecordingUpload(
      ada.token(), RecordingUpload{SyncObjectKind::audio, file, record, wallsNow(), wallsNow(), "m4a", 1, 252, 0, 100});
  ASSERT_TRUE(recording) << wallsRefusal(recording.error());
  auto parts = client.recordings().partAddresses(ada.token(), *recording, 1, 1);
  ASSERT_TRUE(parts && parts->size() == 1);
  ASSERT_TRUE(client.recordings().putPart(base::Bytes(204, 'p'), (*parts)[0].url));

  // The share request carries only the SHA-256 of this token, while a claim presents the token
  // itself. Carol's claim passes the right one, and Bob's case passes 32 other bytes.
  const base::Bytes claimToken(32, 0x7A);
  const ShareRequest shareRequest{base::UUID::random(),
                                  ShareKind::link,
                                  record,
                                  false,
                                  std::nullopt,
                                  std::nullopt,
                                  {{"manifest", 3}, {"details", 4}, {"transcript", 5}},
                                  *base::digest::sha256(claimToken)};
  auto addresses = client.shares().createShare(ada.token(), shareRequest);
  ASSERT_TRUE(addresses) << wallsRefusal(addresses.error());
  // Each body has exactly the size its part was declared with, 3, 4 and 5 bytes, and all are put
  // before the share is committed.
  for (const auto& part : *addresses)
    ASSERT_TRUE(client.objects().putObject(base::Bytes(std::size_t(part.size), 's'), part.url));
  ASSERT_TRUE(client.shares().commitShare(ada.token(), shareRequest.id));
  // Carol keeps the shared recording, so that Ada may ask her to share every meeting.
  const base::UUID carolCopy = base::UUID::random();
  // Carol stores a copy under an id of her own first, since her claim names that copy.
  auto carolStarted =
      client.objects().startUpload(carol.token(), SyncUpload{SyncObjectKind::details, carolCopy, carolCopy, wallsNow(),
                                                             wallsNow(), "sealed", 1, std::ssize(details), 0});
  ASSERT_TRUE(carolStarted && client.objects().putObject(details, carolStarted->url));
  ASSERT_TRUE(client.objects().commitUpload(carol.token(), carolStarted->uploadID));
  auto claimed = client.shares().claimShare(carol.token(), shareRequest.id, carolCopy, ShareAnswerWord::notAsked,
                                            std::nullopt, claimToken, std::nullopt);
  ASSERT_TRUE(claimed) << wallsRefusal(claimed.error());
  const base::UUID agreement = base::UUID::random();
  ASSERT_TRUE(client.shares().askSharing(ada.token(), carol.id, agreement, base::bytesOf("ask proof"), wallsNow()));

  const base::Bytes image = base::bytesOf("png bytes");
  // The size and checksum are taken from the same bytes that are put below. The attachment is put
  // but not completed, which leaves completing it for Bob to try and for Ada to do at the end.
  ReportRequest reportRequest{
      base::UUID::random(),
      "It froze",
      7,
      "1.2.3",
      "Framework",
      "Debian 12",
      1,
      false,
      {{ReportAttachmentKind::image, "image/png", std::ssize(image), ReportChecksum::md5(image)}}};
  auto report = client.reports().createReport(ada.token(), reportRequest);
  ASSERT_TRUE(report) << wallsRefusal(report.error());
  ASSERT_TRUE(client.reports().putReportAttachment(image, *report->attachments[0].upload));

  auto challenge = client.approvals().approvalStart(ada.email);
  ASSERT_TRUE(challenge);
  // A fourth computer, with no session: it asks to be let into Ada's account with the code sent
  // for her email, and the ticket stays open through all the cases.
  const ServiceDevice newComputer = wallsDevice("0d0d0d0d-0000-4000-8000-00000000000d", "Ada's new one");
  auto ticket = client.approvals().requestApproval(*challenge, service->codeFor(ada.email), newComputer,
                                                   base::Bytes(384, 1), base::Bytes(32, 2));
  ASSERT_TRUE(ticket) << wallsRefusal(ticket.error());

  const std::string id = Wire::idText(record), reportID = Wire::idText(report->id);
  // Between them these reads cover what was set up above, so a change made through any of the
  // cases has a place to show.
  const std::vector<std::string> reads{"/v1/devices",
                                       "/v1/changes?after=0&limit=100",
                                       "/v1/objects/details/" + id,
                                       "/v1/uploads/" + Wire::idText(*recording),
                                       "/v1/shares",
                                       "/v1/sharing",
                                       "/v1/reports",
                                       "/v1/reports/" + reportID,
                                       "/v1/reports/" + reportID + "/messages?before=" + Wire::idText(base::UUID{}),
                                       "/v1/approvals/pending?wait=0",
                                       "/v1/approvals/" + Wire::idText(ticket->id),
                                       "/v1/partners",
                                       "/v1/keys"};
  const auto before = stateOf(ada, reads);
  // stateOf writes a space before each status, so " 40" finds any answer from 400 to 409. Without
  // this check, two equal snapshots could be two equal refusals and prove nothing.
  ASSERT_EQ(before.find(" 40"), std::string::npos) << before;

  const std::string& by = bob.token();
  const MomentSeal seal{base::Bytes(32, 0x5E), "2026-01-01T00:00:00.000Z"};
  // The calls are kept as functions and run in the loop below, not while the table is built, so
  // that Ada's state can be read after each one. They capture by reference and must not outlive
  // this test's locals.
  struct Case {
    const char* name;
    std::function<std::string()> call;
    std::string refusal;
  } cases[] = {
      {"signing the first account's computer out",
       [&] { return wallsOutcome(client.approvals().signOutDevice(by, ada.device.id)); }, "404 request.not_found"},
      {"reading its object", [&] { return wallsOutcome(client.objects().object(by, SyncObjectKind::details, record)); },
       "404 request.not_found"},
      {"tombstoning its object at its revision",
       [&] {
         // Ada's true revision is given, so the conflict cannot come from a stale number.
         return wallsOutcome(client.objects().tombstone(by, SyncObjectKind::details, record, record, *revision,
                                                        wallsNow(), std::nullopt, {}));
       },
       "409 sync.conflict"},
      {"sealing its object's deletion",
       [&] {
         return wallsOutcome(
             client.objects().sealDeletion(by, SyncObjectKind::details, record, base::Bytes(28, 1), wallsNow()));
       },
       "409 sync.conflict"},
      {"replacing its object at its revision",
       [&] {
         auto replacing = upload;
         // Set on a copy, so the request Ada's object was made with keeps its base of 0.
         replacing.baseRevision = *revision;
         return wallsOutcome(client.objects().startUpload(by, replacing));
       },
       "409 sync.conflict"},
      {"reading the feed from its revision", [&] { return wallsOutcome(client.objects().changes(by, *revision, 100)); },
       "409 sync.unknown_revision"},
      {"committing its upload", [&] { return wallsOutcome(client.objects().commitUpload(by, pending->uploadID)); },
       "400 sync.upload_missing"},
      {"committing its recording upload", [&] { return wallsOutcome(client.objects().commitUpload(by, *recording)); },
       "400 sync.upload_missing"},
      {"asking addresses for its parts",
       [&] { return wallsOutcome(client.recordings().partAddresses(by, *recording, 1, 2)); },
       "400 sync.upload_missing"},
      {"listing its parts", [&] { return wallsOutcome(client.recordings().uploadedParts(by, *recording)); },
       "400 sync.upload_missing"},
      {"abandoning its recording upload", [&] { return wallsOutcome(client.recordings().abortUpload(by, *recording)); },
       "404 request.not_found"},
      {"withdrawing its share", [&] { return wallsOutcome(client.shares().withdrawShare(by, shareRequest.id, false)); },
       "404 share.not_found"},
      {"committing its share", [&] { return wallsOutcome(client.shares().commitShare(by, shareRequest.id)); },
       "404 share.not_found"},
      {"pausing its agreement",
       [&] {
         return wallsOutcome(client.shares().changeSharing(by, agreement, {SharingChange::Pause{}}, std::nullopt));
       },
       "404 request.not_found"},
      {"stopping its agreement, deleting what was shared",
       [&] { return wallsOutcome(client.shares().changeSharing(by, agreement, {SharingChange::Stop{true}}, seal)); },
       "404 request.not_found"},
      {"agreeing to its agreement",
       [&] {
         return wallsOutcome(client.shares().changeSharing(
             by, agreement, {SharingChange::Agree{base::bytesOf("agree"), agreement}}, std::nullopt));
       },
       "404 request.not_found"},
      {"reading its report", [&] { return wallsOutcome(client.reports().report(by, report->id)); },
       "404 report.not_found"},
      {"reading its report's messages",
       [&] { return wallsOutcome(client.reports().reportMessages(by, report->id, base::UUID{})); },
       "404 report.not_found"},
      {"writing to its report",
       [&] { return wallsOutcome(client.reports().addReportMessage(by, report->id, base::UUID::random(), "hi")); },
       "404 report.not_found"},
      {"marking its report seen", [&] { return wallsOutcome(client.reports().markReportSeen(by, report->id)); },
       "404 report.not_found"},
      {"putting its report's transcript",
       [&] { return wallsOutcome(client.reports().putReportTranscript(by, report->id, std::string("words"))); },
       "404 report.not_found"},
      {"completing its report's attachment",
       [&] {
         // The body of this attachment has been put, so the refusal is about whose report it is
         // and not about missing bytes. The same call by Ada succeeds at the end.
         return wallsOutcome(client.reports().completeReportAttachment(by, report->id, report->attachments[0].id));
       },
       "404 report.not_found"},
      {"withdrawing its report", [&] { return wallsOutcome(client.reports().withdrawReport(by, report->id)); },
       "404 report.not_found"},
      {"putting its attachment at an address made of the report's ids",
       [&] {
         const auto& upload = *report->attachments[0].upload;
         // The address is put together from the report's and the attachment's ids, with the
         // headers of the real one. Knowing the ids must not be enough to write there; the image
         // read back at the end shows that these bytes were not kept.
         return wallsOutcome(client.reports().putReportAttachment(
             base::bytesOf("not hers"), {service->address() + "report-storage/" + Wire::idText(report->id) + "/" +
                                             Wire::idText(report->attachments[0].id),
                                         upload.headers}));
       },
       "403 storage.refused"},
      {"claiming its share without its key",
       [&] {
         // As long as the real token, so it is the value that is refused and not the length.
         return wallsOutcome(client.shares().claimShare(by, shareRequest.id, record, ShareAnswerWord::notAsked,
                                                        std::nullopt, base::Bytes(32, 1), std::nullopt));
       },
       "403 share.wrong_key"},
      {"asking under its agreement's id",
       [&] {
         // Bob and Carol have no share between them, and that is the refusal he gets, although the
         // id he gives is that of an agreement already asked.
         return wallsOutcome(client.shares().askSharing(by, carol.id, agreement, base::bytesOf("ask"), wallsNow()));
       },
       "403 sharing.no_share_between"},
      {"reading its approval", [&] { return wallsOutcome(client.approvals().approval(ticket->id, by)); },
       "404 approval.unknown"},
      {"offering for its approval",
       [&] {
         return wallsOutcome(client.approvals().offerApproval(
             by, ticket->id, ApprovalOffer{base::Bytes(16, 1), base::Bytes(384, 2), base::Bytes(32, 3)}));
       },
       "404 approval.unknown"},
      {"counting a wrong code on its approval",
       [&] { return wallsOutcome(client.approvals().wrongApprovalCode(by, ticket->id)); }, "404 approval.unknown"},
      {"approving its approval",
       [&] {
         return wallsOutcome(client.approvals().approve(
             by, ticket->id, ApprovalGrant{base::Bytes(32, 1), base::Bytes(48, 2), base::Bytes(12, 3)}));
       },
       "404 approval.unknown"},
      {"proving its approval with an access token",
       [&] { return wallsOutcome(client.approvals().proveApproval(by, ticket->id, base::Bytes(32, 1))); },
       "404 approval.unknown"},
      {"retrying its approval with an access token",
       [&] { return wallsOutcome(client.approvals().retryApproval(by, ticket->id, base::Bytes(384, 3))); },
       "404 approval.unknown"},
      {"ending its approval as not me",
       [&] { return wallsOutcome(client.approvals().endApproval(by, ticket->id, ApprovalEndReason::notMe)); },
       "404 approval.unknown"},
      {"signing in with its computer's id",
       [&] { return wallsOutcome(client.account().signIn(bob.email, secret, ada.device)); }, "ok"},
  };
  // The expectations do not stop the test, so one failing route does not hide the rest. A change
  // made by one case stays in every later comparison, so the first name reported after a
  // difference is the one to look at. The last case is the only one that succeeds, and even then
  // Ada's state must stay as it was.
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.refusal) << c.name;
    EXPECT_EQ(stateOf(ada, reads), before) << "after " << c.name;
  }
  // Ada's computer stays signed in: its refresh token still holds; her attachment is hers.
  auto refreshed = client.account().refresh(ada.session.refreshToken);
  ASSERT_TRUE(refreshed);
  // Uses the access token just refreshed, and shows that Bob's refused attempt neither completed
  // the attachment nor spoiled it.
  EXPECT_EQ(wallsOutcome(client.reports().completeReportAttachment(refreshed->accessToken, report->id,
                                                                   report->attachments[0].id)),
            "ok");
  auto detail = client.reports().report(refreshed->accessToken, report->id);
  ASSERT_TRUE(detail && detail->attachments.size() == 1 && detail->attachments[0].url);
  // A failed fetch is turned into an empty optional, which is not equal to the image, so it fails
  // the comparison as missing bytes would.
  EXPECT_EQ(client.reports().reportAttachment(*detail->attachments[0].url, 1 << 20).value_or(std::nullopt),
            std::optional(image));
}

// Runs every test once on each store; SetUp picks the store by the flag. The names become part of
// the test names, where GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OnEachStore, AccountWalls,
                         ::testing::Values(WallsStore{"SQLite", false}, WallsStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
