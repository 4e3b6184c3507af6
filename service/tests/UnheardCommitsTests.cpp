// An upload's commit answered 503 is final or safe to ask again: a change the store refused is
// never written by a later commit (not even when the store could not be read back meanwhile), and a
// commit that landed while its answer said otherwise answers its retry with the revision it took,
// across a restart too. Every 503 says when to ask again. `UnheardCommits` runs the service's keeper
// and front in process over the real store (SQLite, PostgreSQL), behind a store of the test's whose
// commits fail or land unheard, and whose rows cannot be read, while the test says so;
// `CommitWhileTheDatabaseIsGone` runs the program on PostgreSQL and stops the server under it.
// A body read while that database is gone is the store out of reach, never a damaged body
// (`BodyReadWhileTheDatabaseIsGone`): answered 503, and served once the database is back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/Files.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/LoopbackCertificate.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

// The text is dereferenced unchecked, so it must stay a well-formed UUID. Both accounts of the
// receipt test sign up from this same device, so there it is the account that tells the two askers
// apart, not the device.
const ServiceDevice unheardLaptop{*base::UUID::fromText("51111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                  std::nullopt, "Framework 13"};

std::string unheardNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// A store that fails as a database does when it goes away: its commits refused, the next one
// landing with its answer lost, its rows out of reach; each while the test says so.
class StoreOutOfReach final : public ServiceStore {
 public:
  // Takes over the real store. Commits and row reads pass through the switches below, while bodies
  // go straight to the real store, so an upload's bytes can still be put while its commit is made
  // to fail.
  explicit StoreOutOfReach(std::unique_ptr<ServiceStore> kept) : kept_(std::move(kept)) {}
  StoreResult<std::vector<ServiceRow>> rows() override {
    if (unreadable) return std::unexpected(StoreFailure{"the rows cannot be read (the test's)"});
    return kept_->rows();
  }
  StoreResult<void> commit(const ServiceChange& change) override {
    // The exchange spends the switch, so one commit lands unheard and the one after it behaves
    // normally. It is looked at before refusesCommits: with both set, the commit lands. If the
    // real store itself fails, its own failure is passed on and the switch is spent all the same.
    if (landsNextUnheard.exchange(false)) {
      if (auto landed = kept_->commit(change); !landed) return landed;
      // By now the change is in the real store. The caller gets the same kind of failure as for a
      // refusal and cannot tell the two apart without reading back.
      return std::unexpected(StoreFailure{"the connection ended after COMMIT was sent (the test's)"});
    }
    if (refusesCommits) return std::unexpected(StoreFailure{"the database cannot be reached (the test's)"});
    return kept_->commit(change);
  }
  // Single rows obey the same switch as rows(). Were this one left open, a caller could still look
  // up a receipt while the store is meant to be out of reach.
  StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) override {
    if (unreadable) return std::unexpected(StoreFailure{"the row cannot be read (the test's)"});
    return kept_->row(table, key);
  }
  StoreResult<SharedBytes> body(const std::string& digest) override { return kept_->body(digest); }
  StoreResult<SharedBytes> keptBody(const std::string& digest) override { return kept_->keptBody(digest); }
  StoreResult<void> writeAhead(const SharedBytes& bytes) override { return kept_->writeAhead(bytes); }
  StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) override { return kept_->keepOnlyBodies(named); }
  StoreResult<void> dropBodies(const std::set<std::string>& digests) override { return kept_->dropBodies(digests); }
  // Clears landsNextUnheard too, though a commit normally has spent it by then: left set, it would
  // make some later commit of the test land with its answer lost.
  void back() { refusesCommits = unreadable = landsNextUnheard = false; }

  // Atomic because the test's thread sets these while the front's requests read them on other
  // threads.
  std::atomic<bool> refusesCommits = false;
  std::atomic<bool> unreadable = false;
  std::atomic<bool> landsNextUnheard = false;

 private:
  std::unique_ptr<ServiceStore> kept_;
};

// One run of the suite. The name becomes the suffix of the test's name, so it must be unique and
// hold nothing but letters, digits and underscores, as GoogleTest demands.
struct UnheardStore {
  const char* name;
  bool postgres;
};

// An upload ready for its commit: a record's details, or a recording's file in two parts.
struct ReadyUpload {
  base::UUID uploadID;
  SyncObjectKind kind = SyncObjectKind::details;
  // The record's own id for details, the file's id for a recording; revisionOf looks the object up
  // by this together with the kind.
  base::UUID objectID;
};

// Runs keeper, front and client in one process. SetUp leaves a signed-up account whose token the
// helpers send; a test may call stop() and start(false) to act out a restart, and goes on with the
// same token because the session is read back from the store.
class UnheardCommits : public ::testing::TestWithParam<UnheardStore> {
 protected:
  void SetUp() override {
    start(true);
    auto challenge = client->account().signUpStart("ada@example.org");
    ASSERT_TRUE(challenge);
    SignUpRequest request;
    request.challengeID = *challenge;
    // The code never comes back in an answer: the callback given to KeptService::open put it in
    // `code` while signUpStart was being served. Each further sign-up overwrites it, so it must be
    // used before the next one starts.
    request.code = code;
    request.signInSecret = base::bytesOf("first secret");
    request.device = unheardLaptop;
    request.accountID = base::UUID::random();
    auto session = client->account().signUpComplete(request);
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  void TearDown() override { stop(); }
  // `empty` matters for PostgreSQL alone, whose server is shared between tests and may hold rows
  // of an earlier one. The SQLite folder is new for each test and is opened again as it stands, so
  // a restart passes false to keep the rows on both stores.
  void start(bool empty, ServiceUploads uploads = {}) {
    std::unique_ptr<ServiceStore> inner;
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      if (empty) (*server)->emptyDatabase();
      auto opened = PostgresServiceStore::open({(*server)->socketConnection(), std::nullopt});
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    } else {
      auto opened = SQLiteServiceStore::open(folder.path() / "data");
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    }
    auto wrapped = std::make_unique<StoreOutOfReach>(std::move(inner));
    // Taken before the move, since ownership goes to the keeper. The pointer is good until stop()
    // drops the keeper, and each start() sets it anew.
    store = wrapped.get();
    auto opened = KeptService::open(
        std::move(wrapped), "https://127.0.0.1/", [this](const RulesSentCode& sent) { code = sent.code; }, {},
        KeptService::DamagedRows::refuse, uploads);
    ASSERT_TRUE(opened) << opened.error();
    kept = std::move(*opened);
    // The handler holds a bare pointer to the keeper, so the front must be gone before the keeper
    // is; stop() and the order of the members both see to that.
    front = std::make_unique<platform::BoundedFront>(
        [service = kept.get()](RulesHttpRequest request) { return service->serve(std::move(request)); },
        platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
        *base::files::readText(certificate.keyFile()));
    // The port is known once the front is up, so the keeper was opened with an address without one
    // and is told the real one here. Without this step, the upload addresses it hands out would
    // not lead to this front. A restart may get another port, which is why the client is made anew
    // as well.
    const auto address = "https://127.0.0.1:" + std::to_string(front->port()) + "/";
    kept->rules().serveAt(address);
    platform::CurlServiceTransport::Settings trusting;
    // The front shows the test's own loopback certificate, which no system authority has signed;
    // libcurl would refuse the connection without this.
    trusting.certificateAuthorities = certificate.certificateFile();
    client = std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
  }
  // Order matters: holds are released while the keeper still exists, then the front goes, then the
  // keeper its handler points to. The check lets this run after a start() that failed before it
  // had a keeper.
  void stop() {
    if (kept) kept->releaseHolds();
    front.reset();
    kept.reset();
  }
  // The commit as the front answers it, head and all.
  RawAnswer commitRaw(const base::UUID& uploadID) {
    // Sent raw because the tests compare the exact body and look for Retry-After in the head. A
    // connection that fails gives an empty RawAnswer, which then fails the comparison instead of
    // ending the test program. The member `token` decides who is asking.
    return rawHttps(front->port(), "POST /v1/uploads/" + Wire::idText(uploadID) +
                                       "/commit HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: "
                                       "Bearer " +
                                       token + "\r\nContent-Length: 0\r\n\r\n")
        .value_or(RawAnswer{});
  }
  RawAnswer feedRaw() {
    return rawHttps(front->port(),
                    "GET /v1/changes?after=0&limit=100 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                    "close\r\nAuthorization: Bearer " +
                        token + "\r\n\r\n")
        .value_or(RawAnswer{});
  }
  // A new record's details ready for their commit; its file ready as well, with the details stored
  // first, for a recording.
  ReadyUpload ready(SyncObjectKind kind) {
    // For details the object is the record itself, so the same id is passed twice below; a
    // recording's file gets an id of its own and names the record it belongs to.
    const auto record = base::UUID::random();
    const base::Bytes details = base::bytesOf("sealed details of " + record.text());
    auto started =
        client->objects().startUpload(token, SyncUpload{SyncObjectKind::details, record, record, unheardNow(),
                                                        unheardNow(), "sealed", 1, std::ssize(details), 0});
    // EXPECT and an early return stand in for ASSERT, which cannot be used in a function that
    // returns a value. The caller then gets an empty ReadyUpload, and its commit fails the test.
    EXPECT_TRUE(started);
    if (!started) return {};
    EXPECT_TRUE(client->objects().putObject(details, started->url));
    if (kind == SyncObjectKind::details) return {started->uploadID, kind, record};
    // This commit takes a revision of its own, so a test that counts revisions must read
    // lastRevision() after ready(), not before.
    EXPECT_TRUE(client->objects().commitUpload(token, started->uploadID));
    // Two parts of a 100-byte part size: 104 + 100 bytes, then 28 + 20.
    const auto fileID = base::UUID::random();
    auto& recordings = client->recordings();
    // The 252 is the sum of the two parts put below, 204 + 48; a change to either part's length
    // must change it too.
    auto uploadID = recordings.startRecordingUpload(
        token, RecordingUpload{kind, fileID, record, unheardNow(), unheardNow(), "m4a", 1, 252, 0, 100});
    EXPECT_TRUE(uploadID);
    if (!uploadID) return {};
    auto addresses = recordings.partAddresses(token, *uploadID, 1, 2);
    EXPECT_TRUE(addresses && addresses->size() == 2u);
    if (!addresses || addresses->size() != 2u) return {};
    EXPECT_TRUE(recordings.putPart(base::Bytes(204, 1), (*addresses)[0].url));
    EXPECT_TRUE(recordings.putPart(base::Bytes(48, 2), (*addresses)[1].url));
    return {*uploadID, kind, fileID};
  }
  // Nothing for a read that failed for whatever reason, not just for a missing object, so it tells
  // something about the object only while the store can be read.
  std::optional<std::int64_t> revisionOf(const ReadyUpload& upload) {
    auto row = client->objects().object(token, upload.kind, upload.objectID);
    if (!row) return std::nullopt;
    return row->revision;
  }
  // The account's revisions so far: the last one any object of it took.
  std::int64_t lastRevision() {
    // One page is enough: the longest test here makes 12 objects, well under 500. An account
    // without objects gives 0, so its first commit is expected to take 1.
    auto page = client->objects().changes(token, 0, 500);
    EXPECT_TRUE(page);
    std::int64_t last = 0;
    if (page)
      for (const auto& row : page->changes) last = std::max(last, row.revision);
    return last;
  }

  // Members go in reverse order: client, front, keeper, and the folder last, so the store's files
  // outlive the store that has them open.
  testsupport::TemporaryFolder folder{"tallowmere-unheard"};
  testsupport::LoopbackCertificate certificate;
  std::string code;
  StoreOutOfReach* store = nullptr;
  std::unique_ptr<KeptService> kept;
  std::unique_ptr<platform::BoundedFront> front;
  std::unique_ptr<HttpsServiceClient> client;
  std::string token;
};

std::string revisionBody(std::int64_t revision) { return R"({"revision":)" + std::to_string(revision) + "}"; }

// Each case makes one commit fail, brings the store back and asks twice more, expecting a single
// revision to be taken over the three requests. The cases share one account, so their revisions
// run on, and the restart at the end asks for every one of them again.
TEST_P(UnheardCommits, ACommitAnswered503IsNeverAppliedLaterOrItsRetryAnswersTheRevisionItTook) {
  struct Case {
    const char* name;
    bool refused;     // the commit does not land (else it lands, its answer lost)
    bool unreadable;  // and the store cannot be read until it is back
  } cases[] = {
      {"refused, the store read back at once", true, false},
      {"refused while the store cannot be read", true, true},
      {"landed unheard, the store read back at once", false, false},
      {"landed unheard while the store cannot be read", false, true},
  };
  struct Answered {
    std::string name;
    ReadyUpload upload;
    std::int64_t revision;
  };
  std::vector<Answered> answered;
  for (const auto kind : {SyncObjectKind::details, SyncObjectKind::audio}) {
    for (const auto& c : cases) {
      const std::string name = std::string(base::toText(kind)) + ", " + c.name;
      const auto upload = ready(kind);
      // Read after ready(), which commits a recording's details. The four details cases take 1 to
      // 4; the first audio case then has its details at 5, so `before` is 5 and its file must take
      // 6, and the last file ends at 12.
      const auto before = lastRevision();
      // Switched on this late because ready() needs a working store: it commits a recording's
      // details and starts uploads.
      store->refusesCommits = c.refused;
      store->landsNextUnheard = !c.refused;
      store->unreadable = c.unreadable;
      const auto first = commitRaw(upload.uploadID);
      EXPECT_EQ(first, (RawAnswer{503, R"({"code":"service.unavailable"})"})) << name;
      EXPECT_NE(first.head.find("Retry-After: 10\r\n"), std::string::npos) << name << ": " << first.head;
      if (c.unreadable) {
        // Tables that may hold what the store refused, or miss what it took, are not read from.
        const auto feed = feedRaw();
        EXPECT_EQ(feed.status, 503) << name << ": " << feed.body;
        EXPECT_NE(feed.head.find("Retry-After: 10\r\n"), std::string::npos) << name << ": " << feed.head;
      }

      store->back();
      // What was refused stays refused; what landed is there, under the revision it took.
      EXPECT_EQ(revisionOf(upload), c.refused ? std::nullopt : std::optional(before + 1)) << name;
      // In the refused cases this is the first commit to land and takes before + 1 now; in the
      // landed ones the revision was taken earlier and the answer comes from what was kept of it.
      // The expected text is the same, so the client needs no knowledge of which it was.
      EXPECT_EQ(commitRaw(upload.uploadID), (RawAnswer{200, revisionBody(before + 1)})) << name;
      EXPECT_EQ(commitRaw(upload.uploadID), (RawAnswer{200, revisionBody(before + 1)})) << name << ", asked again";
      EXPECT_EQ(revisionOf(upload), std::optional(before + 1)) << name;
      EXPECT_EQ(lastRevision(), before + 1) << name << ": one revision taken";
      answered.push_back({name, upload, before + 1});
    }
  }
  // A start reads the commits' answers back with the rest.
  stop();
  start(false);
  for (const auto& a : answered) {
    EXPECT_EQ(commitRaw(a.upload.uploadID), (RawAnswer{200, revisionBody(a.revision)})) << a.name;
    EXPECT_EQ(revisionOf(a.upload), std::optional(a.revision)) << a.name;
  }
}

TEST_P(UnheardCommits, ARetryAnswersOnlyTheAccountThatCommitted) {
  const auto upload = ready(SyncObjectKind::details);
  ASSERT_EQ(commitRaw(upload.uploadID).status, 200);
  // commitRaw sends the member `token`, so swapping it changes who asks; this copy is what brings
  // the first account back.
  const auto mine = token;
  auto challenge = client->account().signUpStart("bo@example.org");
  ASSERT_TRUE(challenge);
  SignUpRequest request;
  request.challengeID = *challenge;
  request.code = code;
  request.signInSecret = base::bytesOf("second secret");
  request.device = unheardLaptop;
  request.accountID = base::UUID::random();
  auto other = client->account().signUpComplete(request);
  ASSERT_TRUE(other);
  token = other->accessToken;
  // The other account gets the same answer as for an upload that does not exist, and not the
  // revision or a word that the upload is someone else's.
  EXPECT_EQ(commitRaw(upload.uploadID), (RawAnswer{400, R"({"code":"sync.upload_missing"})"}));
  token = mine;
  EXPECT_EQ(commitRaw(upload.uploadID).status, 200);
}

TEST_P(UnheardCommits, AReceiptLivesInTheStoreAloneAndAnswersEachRetryUntilItsTimeIsOver) {
  // Real time: the commit, its retry and a whole restart must fit into these six seconds, or the
  // later retry would find the receipt expired.
  constexpr auto lifetime = std::chrono::seconds(6);
  stop();
  start(false, ServiceUploads{lifetime, std::nullopt});
  const auto upload = ready(SyncObjectKind::details);
  const auto revision = lastRevision() + 1;
  ASSERT_EQ(commitRaw(upload.uploadID), (RawAnswer{200, revisionBody(revision)}));
  const auto receiptsHeld = [&] {
    std::size_t held = 0;
    kept->rules().withTables(
        [&](RulesTables&, RulesDataTables& data, RulesReportTables&) { held = data.committedUploads.size(); });
    return held;
  };
  // Two layers: a failed read fails the test, while a row that is not there is an ordinary empty
  // result, which the end of the test counts on.
  const auto receiptRow = [&] {
    auto row = store->row(std::string(stateRows::receiptsTable), stateRows::receiptKey(upload.uploadID));
    EXPECT_TRUE(row);
    return row ? *row : std::nullopt;
  };
  EXPECT_EQ(receiptsHeld(), 0u) << "the answered commit's receipt is in the store only";
  const auto receipt = receiptRow() ? stateRows::receiptOf(*receiptRow()) : std::nullopt;
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->revision, revision);

  EXPECT_EQ(commitRaw(upload.uploadID), (RawAnswer{200, revisionBody(revision)})) << "looked up in the store";
  stop();
  start(false, ServiceUploads{lifetime, std::nullopt});
  EXPECT_EQ(receiptsHeld(), 0u) << "a start leaves the receipts in the store";
  EXPECT_EQ(commitRaw(upload.uploadID), (RawAnswer{200, revisionBody(revision)})) << "after a start";

  // Waits for the moment written in the receipt itself, not for six seconds from here, so the time
  // the steps above took does not matter; the 50 ms put the retry clearly past it.
  std::this_thread::sleep_until(receipt->expiresAt + std::chrono::milliseconds(50));
  // The answer goes by the receipt's time and not by whether its row is gone: no other change has
  // been committed since that could have removed it.
  EXPECT_EQ(commitRaw(upload.uploadID), (RawAnswer{400, R"({"code":"sync.upload_missing"})"})) << "its time is over";
  // The next change that is flushed takes it out of the store.
  const auto next = ready(SyncObjectKind::details);
  ASSERT_EQ(commitRaw(next.uploadID).status, 200);
  EXPECT_FALSE(receiptRow());
  // The flush takes out expired receipts, not the one it has just written. A failed read counts as
  // no receipt here and so fails the check.
  EXPECT_TRUE(
      store->row(std::string(stateRows::receiptsTable), stateRows::receiptKey(next.uploadID)).value_or(std::nullopt));
}

// The counterpart of commitRaw for the tests that run the program: port and token come from the
// caller, and `head` is just the method and path, such as "GET /v1/changes?after=0&limit=10".
RawAnswer unheardCall(int port, const std::string& head, const std::string& token) {
  return rawHttps(port, head + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " + token +
                            "\r\nContent-Length: 0\r\n\r\n")
      .value_or(RawAnswer{});
}

TEST(CommitWhileTheDatabaseIsGone, IsAnswered503NeverAppliedLaterAndTakenWhenAskedAgainOnceItIsBack) {
  auto server = PostgresServer::shared();
  ASSERT_TRUE(server) << server.error();
  (*server)->emptyDatabase();
  testsupport::TemporaryFolder folder{"tallowmere-unheard-process"};
  ServiceProcess service(folder.path() / "data");
  service.configMembers = "\"database\": \"" + (*server)->socketConnection() + "\"";
  ASSERT_TRUE(service.start()) << service.failure;
  auto session = service.signUp("ada@example.org", base::bytesOf("first secret"), unheardLaptop, base::UUID::random());
  ASSERT_TRUE(session);
  const auto token = session->accessToken;
  auto& objects = service.client().objects();
  const auto record = base::UUID::random();
  const base::Bytes details = base::bytesOf("sealed details");
  auto started = objects.startUpload(token, SyncUpload{SyncObjectKind::details, record, record, unheardNow(),
                                                       unheardNow(), "sealed", 1, std::ssize(details), 0});
  ASSERT_TRUE(started);
  ASSERT_TRUE(objects.putObject(details, started->url));
  const std::string commit = "POST /v1/uploads/" + Wire::idText(started->uploadID) + "/commit";

  (*server)->stop();
  const auto first = unheardCall(service.port(), commit, token);
  EXPECT_EQ(first, (RawAnswer{503, R"({"code":"service.unavailable"})"}));
  EXPECT_NE(first.head.find("Retry-After: 10\r\n"), std::string::npos) << first.head;
  EXPECT_EQ(unheardCall(service.port(), "GET /v1/changes?after=0&limit=10", token).status, 503);
  auto back = (*server)->startAgain();
  ASSERT_TRUE(back) << back.error();

  // The commit answered 503 did not land meanwhile, and its retry is a first commit.
  auto row = objects.object(token, SyncObjectKind::details, record);
  // Stays null when the object was found, and also when the error is something other than an
  // answer of the service. Both then count as 200 below and fail against the expected 404.
  const auto* refused = row ? nullptr : std::get_if<ServiceRefused>(&row.error());
  EXPECT_EQ(refused ? refused->status : 200, 404) << "the object is there";
  // Revision 1 is the account's first, so the commit answered 503 used none up; the second request
  // must repeat 1 and not take 2.
  EXPECT_EQ(unheardCall(service.port(), commit, token), (RawAnswer{200, R"({"revision":1})"}));
  EXPECT_EQ(unheardCall(service.port(), commit, token), (RawAnswer{200, R"({"revision":1})"}));
  ASSERT_EQ(service.stop(), 0);
  // `objects` belongs to the client of the run before, so it is not used past this point; port()
  // is asked again for each call for the same reason.
  ASSERT_TRUE(service.start()) << service.failure;
  EXPECT_EQ(unheardCall(service.port(), commit, token), (RawAnswer{200, R"({"revision":1})"}));
  // A start makes the program's client anew.
  row = service.client().objects().object(token, SyncObjectKind::details, record);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->revision, 1);
  // The line was printed by the run before the restart, so this counts on printed() keeping the
  // output of both runs.
  EXPECT_NE(service.printed().find("a change could not be kept: "), std::string::npos) << service.printed();
}

TEST(BodyReadWhileTheDatabaseIsGone, IsAnswered503WithRetryAfterAndServedOnceItIsBack) {
  auto server = PostgresServer::shared();
  ASSERT_TRUE(server) << server.error();
  (*server)->emptyDatabase();
  testsupport::TemporaryFolder folder{"tallowmere-unheard-body"};
  ServiceProcess service(folder.path() / "data");
  // No sharedBodies: the bodies are rows of the database.
  service.configMembers = "\"database\": \"" + (*server)->socketConnection() + "\"";
  ASSERT_TRUE(service.start()) << service.failure;
  auto session = service.signUp("ada@example.org", base::bytesOf("first secret"), unheardLaptop, base::UUID::random());
  ASSERT_TRUE(session);
  const auto token = session->accessToken;
  auto& objects = service.client().objects();
  const auto record = base::UUID::random();
  const std::string details = "sealed details kept in the database";
  auto started = objects.startUpload(token, SyncUpload{SyncObjectKind::details, record, record, unheardNow(),
                                                       unheardNow(), "sealed", 1, std::ssize(details), 0});
  ASSERT_TRUE(started);
  ASSERT_TRUE(objects.putObject(base::bytesOf(details), started->url));
  ASSERT_TRUE(objects.commitUpload(token, started->uploadID));
  auto row = objects.object(token, SyncObjectKind::details, record);
  ASSERT_TRUE(row && row->downloadURL);
  // Cuts scheme, host and port off the address, leaving the path from "/storage/" on for the raw
  // request. No Authorization header is sent: the address alone is enough for the read.
  const std::string read = "GET " + row->downloadURL->substr(row->downloadURL->find("/storage/")) +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  // Read once, so that the reads hold a connection the server's stop then ends.
  EXPECT_EQ(rawHttps(service.port(), read).value_or(RawAnswer{}), (RawAnswer{200, details}));

  (*server)->stop();
  const auto gone = rawHttps(service.port(), read).value_or(RawAnswer{});
  EXPECT_EQ(gone, (RawAnswer{503, R"({"code":"service.unavailable"})"}));
  EXPECT_NE(gone.head.find("Retry-After: 10\r\n"), std::string::npos) << gone.head;
  // The digest is worked out here from the plain bytes, so the line must name exactly the body
  // that was asked for.
  EXPECT_EQ(service.lineStartingWith("a stored body could not be read: "),
            "a stored body could not be read: the store that keeps body " +
                stateRows::digestOf(SharedBytes(base::bytesOf(details))) + " cannot be reached");
  auto back = (*server)->startAgain();
  ASSERT_TRUE(back) << back.error();

  // The same address as before the stop: the failed read must not have spoiled it or the body
  // behind it.
  EXPECT_EQ(rawHttps(service.port(), read).value_or(RawAnswer{}), (RawAnswer{200, details}));
  EXPECT_EQ(service.printed().find("a stored body was refused on read"), std::string::npos) << service.printed();
  EXPECT_EQ(service.stop(), 0);
}

// Runs each UnheardCommits test once per store, with names ending in /SQLite and /PostgreSQL; the
// two tests that stop the database server are plain tests and run once.
INSTANTIATE_TEST_SUITE_P(Stores, UnheardCommits,
                         ::testing::Values(UnheardStore{"SQLite", false}, UnheardStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
