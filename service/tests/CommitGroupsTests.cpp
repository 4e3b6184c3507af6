// Who commits a request's change: a request that meets no other commit commits its own group on its
// own thread, and flushes it there when no flush runs, so that a lone client's request wakes no
// other thread; requests that meet a commit running are committed after it, and a commit that fails
// answers 503 to every request whose change went with the tables put back, the one that ran it and
// those waiting behind it. On the real front with the program's own client, over the real store
// (SQLite, PostgreSQL) behind one of the test's that notes on which thread each commit and flush
// runs, and holds a commit (then refuses or lets it through) while the test says so.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/tests/PostgresServer.hpp"
#include "testsupport/Eventually.hpp"
#include "testsupport/LoopbackCertificate.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

using testsupport::eventually;

// Set while this thread serves a request of the front's.
thread_local bool groupsServingHere = false;

// The store the service keeps, noting whether each commit and flush ran on a thread serving a
// request; its next commit held until let go, then refused, while the test says so.
class WatchedStore final : public ServiceStore {
 public:
  explicit WatchedStore(std::unique_ptr<ServiceStore> store) : store_(std::move(store)) {}

  struct Seen {
    int commitsOnRequests = 0;
    int commitsElsewhere = 0;
    int flushesOnRequests = 0;
    int flushesElsewhere = 0;
  };
  Seen seen() {
    std::lock_guard guard(lock_);
    return seen_;
  }
  void holdAndRefuseNextCommit() { holdNextCommit(true); }
  void holdNextCommit(bool refuse = false) {
    std::lock_guard guard(lock_);
    holdNext_ = true;
    refuseHeld_ = refuse;
  }
  void waitForAHeldCommit() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return holding_; });
  }
  void letGo() {
    {
      std::lock_guard guard(lock_);
      holding_ = false;
    }
    changed_.notify_all();
  }

  StoreResult<std::vector<ServiceRow>> rows() override {
    if (unreadable) return std::unexpected(StoreFailure{"the rows cannot be read (the test's)"});
    return store_->rows();
  }
  StoreResult<void> commit(const ServiceChange& change) override {
    if (refusesCommits) return std::unexpected(StoreFailure{"the database cannot be reached (the test's)"});
    std::unique_lock guard(lock_);
    ++(groupsServingHere ? seen_.commitsOnRequests : seen_.commitsElsewhere);
    if (holdNext_) {
      holdNext_ = false;
      holding_ = true;
      changed_.notify_all();
      changed_.wait(guard, [&] { return !holding_; });
      if (refuseHeld_) return std::unexpected(StoreFailure{"the database cannot be reached (the test's)"});
    }
    guard.unlock();
    return store_->commit(change);
  }
  bool flushesApart() const override { return store_->flushesApart(); }
  StoreResult<void> flush() override {
    {
      std::lock_guard guard(lock_);
      ++(groupsServingHere ? seen_.flushesOnRequests : seen_.flushesElsewhere);
    }
    return store_->flush();
  }
  StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) override {
    return store_->row(table, key);
  }
  StoreResult<SharedBytes> body(const std::string& digest) override { return store_->body(digest); }
  StoreResult<SharedBytes> keptBody(const std::string& digest) override { return store_->keptBody(digest); }
  StoreResult<void> writeAhead(const SharedBytes& bytes) override { return store_->writeAhead(bytes); }
  StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) override {
    return store_->keepOnlyBodies(named);
  }
  StoreResult<void> dropBodies(const std::set<std::string>& digests) override { return store_->dropBodies(digests); }
  StoreResult<int> schema() override { return store_->schema(); }
  StoreResult<void> markSchema() override { return store_->markSchema(); }

  std::atomic<bool> refusesCommits = false;
  std::atomic<bool> unreadable = false;

 private:
  std::unique_ptr<ServiceStore> store_;
  std::mutex lock_;
  std::condition_variable changed_;
  Seen seen_;
  bool holdNext_ = false;
  bool refuseHeld_ = false;
  bool holding_ = false;
};

struct GroupsStore {
  const char* name;
  bool postgres;
};

const ServiceDevice groupsLaptop{*base::UUID::fromText("71111111-2222-4333-8444-666666666666"), "linux", std::nullopt,
                                 std::nullopt, "Framework 13"};

std::string groupsNow() { return Wire::momentText(std::chrono::system_clock::now()); }

SyncUpload groupsUpload(const base::UUID& record) {
  return SyncUpload{SyncObjectKind::details, record, record, groupsNow(), groupsNow(), "sealed", 1, 4096, 0};
}

class CommitGroups : public ::testing::TestWithParam<GroupsStore> {
 protected:
  void SetUp() override {
    std::unique_ptr<ServiceStore> inner;
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
      auto opened = PostgresServiceStore::open({(*server)->socketConnection(), std::nullopt});
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    } else {
      auto opened = SQLiteServiceStore::open(folder.path() / "data");
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    }
    auto watched = std::make_unique<WatchedStore>(std::move(inner));
    store = watched.get();
    auto opened = KeptService::open(std::move(watched), "https://127.0.0.1/",
                                    [this](const RulesSentCode& sent) { code = sent.code; });
    ASSERT_TRUE(opened) << opened.error();
    kept = std::move(*opened);
    front = std::make_unique<platform::BoundedFront>(
        [service = kept.get()](RulesHttpRequest request) {
          groupsServingHere = true;
          auto answer = service->serve(std::move(request));
          groupsServingHere = false;
          return answer;
        },
        platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
        *base::files::readText(certificate.keyFile()));
    const auto address = "https://127.0.0.1:" + std::to_string(front->port()) + "/";
    kept->rules().serveAt(address);
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = certificate.certificateFile();
    client = clientAt(address, trusting);
  }
  void TearDown() override {
    if (kept) kept->releaseHolds();
    front.reset();
    kept.reset();
  }
  static std::unique_ptr<HttpsServiceClient> clientAt(const std::string& address,
                                                      const platform::CurlServiceTransport::Settings& trusting) {
    return std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                std::make_shared<platform::CurlServiceTransport>(trusting));
  }
  // Another computer's client of the same front: its own connection, served on its own thread.
  std::unique_ptr<HttpsServiceClient> anotherClient() const {
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = certificate.certificateFile();
    return clientAt("https://127.0.0.1:" + std::to_string(front->port()) + "/", trusting);
  }

  SignUpRequest signUpAnswering(const base::UUID& challenge) const {
    SignUpRequest request;
    request.challengeID = challenge;
    request.code = code;
    request.accountID = base::UUID::random();
    request.signInSecret = base::bytesOf("secret");
    request.device = groupsLaptop;
    return request;
  }
  std::string signUp(const std::string& email) {
    auto challenge = client->account().signUpStart(email);
    if (!challenge) return {};
    auto session = client->account().signUpComplete(signUpAnswering(*challenge));
    return session ? session->accessToken : std::string();
  }
  std::size_t pendingUploadsInTheTables() {
    std::size_t count = 0;
    kept->rules().withTables(
        [&](RulesTables&, RulesDataTables& data, RulesReportTables&) { count = data.pendingUploads.rows().size(); });
    return count;
  }

  testsupport::TemporaryFolder folder{"commit-groups"};
  testsupport::LoopbackCertificate certificate;
  std::string code;
  WatchedStore* store = nullptr;
  std::unique_ptr<KeptService> kept;
  std::unique_ptr<platform::BoundedFront> front;
  std::unique_ptr<HttpsServiceClient> client;
};

// One computer's requests, one after another, each changing what the store keeps.
struct LoneStep {
  const char* what;
  std::function<bool()> send;
};

TEST_P(CommitGroups, ALoneRequestIsCommittedAndFlushedOnItsOwnThread) {
  std::optional<base::UUID> challenge;
  std::string token;
  const auto record = base::UUID::random();
  const base::Bytes body(4096, 0x5a);
  StartedUpload started;
  std::int64_t revision = 0;
  const LoneStep steps[] = {
      {"a sign-up's code",
       [&] {
         auto asked = client->account().signUpStart("ada@example.org");
         if (asked) challenge = *asked;
         return asked.has_value();
       }},
      {"a sign-up",
       [&] {
         auto session = client->account().signUpComplete(signUpAnswering(*challenge));
         if (session) token = session->accessToken;
         return session.has_value();
       }},
      {"an upload's start",
       [&] {
         auto answered = client->objects().startUpload(token, groupsUpload(record));
         if (answered) started = *answered;
         return answered.has_value();
       }},
      {"the storage write of its body", [&] { return client->objects().putObject(body, started.url).has_value(); }},
      {"its commit",
       [&] {
         auto committed = client->objects().commitUpload(token, started.uploadID);
         if (committed) revision = *committed;
         return committed.has_value();
       }},
      {"a tombstone",
       [&] {
         return client->objects()
             .tombstone(token, SyncObjectKind::details, record, record, revision, groupsNow(), std::nullopt, {})
             .has_value();
       }},
      {"a sign-out", [&] { return client->account().signOut(token).has_value(); }},
  };
  for (const auto& step : steps) {
    const auto before = store->seen();
    ASSERT_TRUE(step.send()) << step.what;
    const auto after = store->seen();
    EXPECT_GE(after.commitsOnRequests - before.commitsOnRequests, 1) << step.what << " was not committed on its thread";
    EXPECT_EQ(after.commitsElsewhere, before.commitsElsewhere) << step.what << " was committed on another thread";
    // Every flush there was ran on the request's thread (an upload's start and its storage write
    // need none of their own; the flushing store syncs the rest).
    EXPECT_EQ(after.flushesElsewhere, before.flushesElsewhere) << step.what << " was flushed on another thread";
  }
  const auto seen = store->seen();
  if (GetParam().postgres)
    EXPECT_EQ(seen.flushesOnRequests, 0);
  else
    EXPECT_GE(seen.flushesOnRequests, 4) << "the sign-up's code, the sign-up, the commit, the tombstone, the sign-out";
}

// Once the store has a request's change, its answer goes out while another thread holds the tables'
// lock (the rules serving a request, a take): nothing the commit's turn leaves to do waits for that
// lock. Each request's commit is held in the store (its rows taken by then) while the test takes the
// tables, then let through; the answer is awaited with the tables still held. An upload's commit,
// whose receipt leaves the tables before its answer, is answered once they are free, and its
// receipt is in the store alone.
TEST_P(CommitGroups, AKeptRequestIsAnsweredWhileAnotherThreadHoldsTheTables) {
  const auto token = signUp("barbara@example.org");
  ASSERT_FALSE(token.empty());
  const auto record = base::UUID::random();
  StartedUpload started;
  const LoneStep steps[] = {
      {"an upload's start",
       [&] {
         auto answered = client->objects().startUpload(token, groupsUpload(record));
         if (answered) started = *answered;
         return answered.has_value();
       }},
      {"the storage write of its body",
       [&] { return client->objects().putObject(base::Bytes(4096, 0x3c), started.url).has_value(); }},
  };
  for (const auto& step : steps) {
    store->holdNextCommit();
    auto answered = std::async(std::launch::async, step.send);
    store->waitForAHeldCommit();
    std::promise<void> tablesHeld;
    std::promise<void> release;
    auto holder = std::async(std::launch::async, [&] {
      kept->rules().withTables([&](RulesTables&, RulesDataTables&, RulesReportTables&) {
        tablesHeld.set_value();
        release.get_future().wait();
      });
    });
    tablesHeld.get_future().wait();
    store->letGo();
    const bool answeredWhileHeld = answered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release.set_value();
    holder.get();
    EXPECT_TRUE(answeredWhileHeld) << step.what << " was not answered until the tables were let go";
    EXPECT_TRUE(answered.get()) << step.what << " was refused";
  }
  const auto committed = client->objects().commitUpload(token, started.uploadID);
  ASSERT_TRUE(committed);
  std::size_t receiptsInTheTables = 1;
  kept->rules().withTables([&](RulesTables&, RulesDataTables& data, RulesReportTables&) {
    receiptsInTheTables = data.committedUploads.rows().size();
  });
  EXPECT_EQ(receiptsInTheTables, 0u) << "a receipt the store keeps stayed in the tables";
  const auto retried = client->objects().commitUpload(token, started.uploadID);
  ASSERT_TRUE(retried) << "a retry of the commit was refused";
  EXPECT_EQ(*retried, *committed) << "a retry of the commit was answered another revision";
}

// Requests of several computers meet a commit that is held and then fails: the one that ran it and
// those served while it was held (their changes went with the tables put back) are answered 503;
// the tables and the store hold none of them, and the next request is served from what the store
// keeps.
TEST_P(CommitGroups, AFailedCommitAnswers503ToTheRequestsWaitingBehindItAndTheirChangesGoWithIt) {
  const auto token = signUp("grace@example.org");
  ASSERT_FALSE(token.empty());
  ASSERT_EQ(pendingUploadsInTheTables(), 0u);
  store->holdAndRefuseNextCommit();
  auto first = std::async(std::launch::async, [&] {
    return client->objects().startUpload(token, groupsUpload(base::UUID::random())).has_value();
  });
  store->waitForAHeldCommit();
  constexpr int behind = 3;
  std::vector<std::unique_ptr<HttpsServiceClient>> others;
  std::vector<std::future<std::optional<ServiceError>>> waiting;
  for (int n = 0; n < behind; ++n) {
    others.push_back(anotherClient());
    waiting.push_back(std::async(std::launch::async, [&, client = others.back().get()]() {
      auto started = client->objects().startUpload(token, groupsUpload(base::UUID::random()));
      return started ? std::nullopt : std::optional(started.error());
    }));
  }
  // Each is in the tables (served by the rules, waiting for its change to be kept) before the
  // held commit fails.
  ASSERT_TRUE(eventually([&] { return pendingUploadsInTheTables() == std::size_t(1 + behind); }));
  store->letGo();
  EXPECT_FALSE(first.get()) << "the request whose commit failed was answered as kept";
  for (int n = 0; n < behind; ++n) {
    const auto refused = waiting[std::size_t(n)].get();
    ASSERT_TRUE(refused) << "request " << n << " behind the failed commit was answered as kept";
    EXPECT_TRUE(std::holds_alternative<ServiceUnreachable>(*refused)) << "request " << n << " was not answered 503";
  }
  EXPECT_EQ(pendingUploadsInTheTables(), 0u) << "a change answered 503 stayed in the tables";
  // The next request is kept, and with it nothing of those answered 503.
  auto next = client->objects().startUpload(token, groupsUpload(base::UUID::random()));
  ASSERT_TRUE(next);
  EXPECT_EQ(pendingUploadsInTheTables(), 1u);
  const auto seen = store->seen();
  EXPECT_GE(seen.commitsOnRequests, 2) << "the failed commit and the next one, each on its request's thread";
}

// A commit refused while the store cannot be read leaves the tables unsure, and every request is
// answered 503 until a round puts them back; once the store is back, that round is the next
// request's, which is served as the store keeps it, and so is every one after it.
TEST_P(CommitGroups, TablesPutBackOnceTheStoreIsBackServeTheRequestsAfter) {
  const auto token = signUp("hedy@example.org");
  ASSERT_FALSE(token.empty());
  store->refusesCommits = true;
  store->unreadable = true;
  EXPECT_FALSE(client->objects().startUpload(token, groupsUpload(base::UUID::random())));
  EXPECT_FALSE(client->objects().startUpload(token, groupsUpload(base::UUID::random())))
      << "served from tables that may hold what the store refused";
  store->refusesCommits = false;
  store->unreadable = false;
  for (const char* asked : {"the first request once the store is back", "the one after it", "a third"}) {
    const auto started = client->objects().startUpload(token, groupsUpload(base::UUID::random()));
    EXPECT_TRUE(started) << asked << " was refused";
  }
  EXPECT_EQ(pendingUploadsInTheTables(), 3u) << "the changes refused stayed in the tables, or those kept went";
}

INSTANTIATE_TEST_SUITE_P(Stores, CommitGroups,
                         ::testing::Values(GroupsStore{"SQLite", false}, GroupsStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
