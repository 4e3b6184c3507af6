// The service on a disk that fills up: writes that need room are refused 503
// "service.storage_full" with a Retry-After, reads and the stored session go on answering, nothing
// of a refused write lingers in what is read, and once room is made the same writes are taken
// without a restart and outlive a kill. `FullDisk` runs the program on a small tmpfs the test
// mounts (as root; on PostgreSQL the service's tables live in a tablespace on it) and says it
// skipped where no tmpfs can be mounted; `FullStore` runs the service's keeper and front in
// process over a store whose commits find no room while the test says so, everywhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <semaphore>
#include <vector>

#include "base/Files.hpp"
#include "core/Service/HttpsRequests.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "service/tests/SmallDisk.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice fullDiskLaptop{*base::UUID::fromText("21111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                   std::nullopt, "Framework 13"};

std::string fullDiskNow() { return Wire::momentText(std::chrono::system_clock::now()); }

struct FullDiskStore {
  const char* name;
  bool postgres;
};

class FullDisk : public ::testing::TestWithParam<FullDiskStore> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-full-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    disk = std::make_unique<SmallDisk>(root / "disk");
    if (!disk->failure.empty()) GTEST_SKIP() << disk->failure << ": FullStore covers the same over a store of no room";
    std::string storeMembers;
    std::filesystem::path data = disk->folder() / "data";
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      postgres = *server;
      postgres->emptyDatabase();
      putTablesOnTheDisk();
      storeMembers = "\"database\": \"" + postgres->socketConnection() + "\"";
      data = root / "data";  // the certificate and the log stay off the small disk
    }
    service = std::make_unique<ServiceProcess>(data);
    service->configMembers = storeMembers;
    ASSERT_TRUE(service->start()) << service->failure;
    auto session =
        service->signUp("ada@example.org", base::bytesOf("first secret"), fullDiskLaptop, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
    refreshToken = session->refreshToken;
  }
  void TearDown() override {
    service.reset();
    if (postgres && disk && disk->failure.empty()) {
      postgres->emptyDatabase();
      admin("ALTER DATABASE tallowmere RESET default_tablespace");
      admin("DROP TABLESPACE IF EXISTS small_disk");
    }
    disk.reset();
    std::filesystem::remove_all(root);
  }

  // New tables of the database go to a tablespace on the small disk.
  void putTablesOnTheDisk() {
    disk->makeTablespaceFolder(root);
    admin("DROP TABLESPACE IF EXISTS small_disk");
    admin("CREATE TABLESPACE small_disk LOCATION '" + disk->tablespaceFolder().string() + "'");
    admin("ALTER DATABASE tallowmere SET default_tablespace = small_disk");
  }
  void admin(const std::string& sql) {
    auto connection = PostgresConnection::open(postgres->socketConnection(), "full-disk-test");
    ASSERT_TRUE(connection) << connection.error().message;
    auto ran = (*connection)->run(sql.c_str());
    ASSERT_TRUE(ran) << sql << ": " << ran.error().message;
  }

  // Starts a details upload of its own record: the storage path its bytes go to, and its id.
  std::optional<std::pair<std::string, base::UUID>> startDetails(const base::UUID& record, std::size_t size) {
    const SyncUpload upload{SyncObjectKind::details,         record, record, fullDiskNow(), fullDiskNow(), "sealed", 1,
                            static_cast<std::int64_t>(size), 0};
    auto started = service->client().objects().startUpload(token, upload);
    if (!started) return std::nullopt;
    const auto path = started->url.find("/storage/");
    return std::pair{started->url.substr(path), started->uploadID};
  }
  // An upload's start as the client sends it, its answer as it came.
  std::optional<RawAnswer> startRaw(const base::UUID& record, std::size_t size) {
    const SyncUpload upload{SyncObjectKind::details,         record, record, fullDiskNow(), fullDiskNow(), "sealed", 1,
                            static_cast<std::int64_t>(size), 0};
    const auto body = base::textOf(*Wire::encode(Wire::uploadStart(upload)));
    return rawHttps(service->port(), "POST /" + objectPath(upload.kind, record) +
                                         "/uploads HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                         "Content-Type: application/json\r\nAuthorization: Bearer " +
                                         token + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                         body);
  }
  std::optional<RawAnswer> putRaw(const std::string& path, const base::Bytes& bytes) {
    return rawHttps(service->port(), "PUT " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                         "Content-Type: application/octet-stream\r\nContent-Length: " +
                                         std::to_string(bytes.size()) + "\r\n\r\n" + base::textOf(bytes));
  }
  std::optional<std::int64_t> commit(const base::UUID& uploadID) {
    auto revision = service->client().objects().commitUpload(token, uploadID);
    return revision ? std::optional(*revision) : std::nullopt;
  }
  std::optional<base::Bytes> bodyOf(const base::UUID& record) {
    auto row = service->client().objects().object(token, SyncObjectKind::details, record);
    if (!row || !row->downloadURL) return std::nullopt;
    auto body = service->client().objects().getObject(*row->downloadURL);
    return body ? *body : std::nullopt;
  }
  std::vector<base::UUID> listed() {
    auto page = service->client().objects().changes(token, 0, 500);
    EXPECT_TRUE(page);
    std::vector<base::UUID> ids;
    if (page)
      for (const auto& row : page->changes) ids.push_back(row.objectID);
    return ids;
  }

  std::filesystem::path root;
  std::unique_ptr<SmallDisk> disk;
  PostgresServer* postgres = nullptr;
  std::unique_ptr<ServiceProcess> service;
  std::string token;
  std::string refreshToken;
};

base::Bytes fullDiskBody(std::size_t size, std::uint8_t seed) {
  base::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return bytes;
}

TEST_P(FullDisk, WritesAreRefusedAsStorageFullWhileReadsAndTheSessionGoOnAndRoomMadeTakesThemAgain) {
  const auto kept = base::UUID::random();
  const auto keptBytes = fullDiskBody(40'000, 1);
  {
    auto started = startDetails(kept, keptBytes.size());
    ASSERT_TRUE(started);
    ASSERT_EQ(putRaw(started->first, keptBytes).value_or(RawAnswer{}).status, 200);
    ASSERT_TRUE(commit(started->second));
  }

  disk->fill();
  const auto refused = base::UUID::random();
  const auto refusedBytes = fullDiskBody(600'000, 2);
  // The upload's start is a row that may still fit (on PostgreSQL it does, in a page with room);
  // its bytes never do. Whichever is refused first is refused as full.
  const auto start = startRaw(refused, refusedBytes.size());
  ASSERT_TRUE(start);
  std::optional<StartedUpload> started;
  RawAnswer refusal = *start;
  if (start->status == 200) {
    started = Wire::uploadAnswer(base::bytesOf(start->body));
    ASSERT_TRUE(started) << start->body;
    refusal = putRaw(started->url.substr(started->url.find("/storage/")), refusedBytes).value_or(RawAnswer{});
  }
  EXPECT_EQ(refusal, (RawAnswer{503, R"({"code":"service.storage_full"})"})) << (started ? "the bytes" : "the start");
  EXPECT_NE(refusal.head.find("Retry-After: 60"), std::string::npos) << refusal.head;

  // Reads go on, and show only what was kept; the stored session signs in; a refresh is a write
  // that may fit or be refused as full, never a session ended.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(listed(), std::vector<base::UUID>{kept}) << "round " << round;
    EXPECT_EQ(bodyOf(kept), std::optional(keptBytes)) << "round " << round;
    EXPECT_FALSE(bodyOf(refused)) << "round " << round;
    EXPECT_TRUE(service->client().account().keys(token)) << "round " << round;
  }
  if (auto refreshed = service->client().account().refresh(refreshToken)) {
    token = refreshed->accessToken;
  } else {
    EXPECT_TRUE(std::holds_alternative<ServiceUnreachable>(refreshed.error()))
        << "a refresh on a full disk is a service failure to retry, never the session's end";
  }
  EXPECT_TRUE(service->client().account().keys(token));

  // Room made: the same upload is taken again, with no restart, and outlives a kill.
  disk->makeRoom();
  if (!started) {
    const auto again = startDetails(refused, refusedBytes.size());
    ASSERT_TRUE(again);
    started = StartedUpload{again->second, service->address() + again->first.substr(1)};
  }
  ASSERT_EQ(putRaw(started->url.substr(started->url.find("/storage/")), refusedBytes).value_or(RawAnswer{}).status,
            200);
  ASSERT_TRUE(commit(started->uploadID));
  service->kill();
  ASSERT_TRUE(service->start()) << service->failure;
  EXPECT_EQ(bodyOf(kept), std::optional(keptBytes));
  EXPECT_EQ(bodyOf(refused), std::optional(refusedBytes));
}

INSTANTIATE_TEST_SUITE_P(Stores, FullDisk,
                         ::testing::Values(FullDiskStore{"SQLite", false}, FullDiskStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store whose commits of a body or a row find no room while `full` is set, as a full disk's do.
class StoreOfNoRoom final : public ServiceStore {
 public:
  explicit StoreOfNoRoom(std::unique_ptr<ServiceStore> kept) : kept_(std::move(kept)) {}
  StoreResult<std::vector<ServiceRow>> rows() override {
    if (unreadable) return std::unexpected(StoreFailure{"out of reach (the test's)", false});
    return kept_->rows();
  }
  StoreResult<void> commit(const ServiceChange& change) override {
    if (full && (!change.bodies.empty() || !change.empty()))
      return std::unexpected(StoreFailure{"no room left (the test's)", true});
    return kept_->commit(change);
  }
  StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) override {
    return kept_->row(table, key);
  }
  StoreResult<SharedBytes> body(const std::string& digest) override { return kept_->body(digest); }
  StoreResult<SharedBytes> keptBody(const std::string& digest) override { return kept_->keptBody(digest); }
  StoreResult<void> writeAhead(const SharedBytes& bytes) override {
    if (full) return std::unexpected(StoreFailure{"no room left (the test's)", true});
    return kept_->writeAhead(bytes);
  }
  StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) override { return kept_->keepOnlyBodies(named); }
  StoreResult<void> dropBodies(const std::set<std::string>& digests) override { return kept_->dropBodies(digests); }
  std::atomic<bool> full = false;
  // Its rows cannot be read back, so tables a failed commit touched cannot be put back.
  std::atomic<bool> unreadable = false;

 private:
  std::unique_ptr<ServiceStore> kept_;
};

// Holds every long poll until its holds are released, and says when one is held.
class HeldLongPolls final : public RulesWaits {
 public:
  Duration elapsed() const override { return steady_.elapsed(); }
  void sleep(Duration, std::stop_token stop) override {
    held_.release();
    std::mutex lock;
    std::condition_variable_any ended;
    std::unique_lock waiting(lock);
    ended.wait(waiting, stop, [] { return false; });
  }
  void waitUntilOneIsHeld() { held_.acquire(); }

 private:
  SteadyRulesWaits steady_;
  std::counting_semaphore<> held_{0};
};

class FullStore : public ::testing::TestWithParam<FullDiskStore> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-fullstore-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    start();
    auto challenge = client->account().signUpStart("ada@example.org");
    ASSERT_TRUE(challenge);
    SignUpRequest request;
    request.challengeID = *challenge;
    request.code = code;
    request.signInSecret = base::bytesOf("first secret");
    request.device = fullDiskLaptop;
    request.accountID = base::UUID::random();
    auto session = client->account().signUpComplete(request);
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  void TearDown() override {
    stop();
    std::filesystem::remove_all(root);
  }
  // The keeper on the store, behind the front on loopback, and the program's client for it.
  void start() {
    std::unique_ptr<ServiceStore> inner;
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      if (!started) (*server)->emptyDatabase();
      auto opened = PostgresServiceStore::open({(*server)->socketConnection(), std::nullopt});
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    } else {
      auto opened = SQLiteServiceStore::open(root / "data");
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    }
    auto wrapped = std::make_unique<StoreOfNoRoom>(std::move(inner));
    store = wrapped.get();
    auto opened = KeptService::open(std::move(wrapped), "https://127.0.0.1/",
                                    [this](const RulesSentCode& sent) { code = sent.code; });
    ASSERT_TRUE(opened) << opened.error();
    kept = std::move(*opened);
    front = std::make_unique<platform::BoundedFront>(
        [service = kept.get()](RulesHttpRequest request) { return service->serve(std::move(request)); },
        platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
        *base::files::readText(certificate.keyFile()));
    const auto address = "https://127.0.0.1:" + std::to_string(front->port()) + "/";
    kept->rules().serveAt(address);
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = certificate.certificateFile();
    client = std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
    started = true;
  }
  void stop() {
    if (kept) kept->releaseHolds();
    front.reset();
    kept.reset();
  }
  std::optional<RawAnswer> putRaw(const std::string& url, const base::Bytes& bytes) {
    return rawHttps(front->port(), "PUT " + url.substr(url.find("/storage/")) +
                                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                                       std::to_string(bytes.size()) + "\r\n\r\n" + base::textOf(bytes));
  }
  ServiceResult<StartedUpload> startDetails(const base::UUID& record, std::size_t size) {
    return client->objects().startUpload(
        token, SyncUpload{SyncObjectKind::details, record, record, fullDiskNow(), fullDiskNow(), "sealed", 1,
                          static_cast<std::int64_t>(size), 0});
  }
  std::optional<base::Bytes> bodyOf(const base::UUID& record) {
    auto row = client->objects().object(token, SyncObjectKind::details, record);
    if (!row || !row->downloadURL) return std::nullopt;
    auto body = client->objects().getObject(*row->downloadURL);
    return body ? *body : std::nullopt;
  }

  std::filesystem::path root;
  testsupport::LoopbackCertificate certificate;
  std::string code;
  bool started = false;
  StoreOfNoRoom* store = nullptr;
  std::unique_ptr<KeptService> kept;
  std::unique_ptr<platform::BoundedFront> front;
  std::unique_ptr<HttpsServiceClient> client;
  std::string token;
};

TEST_P(FullStore, WritesAreRefusedAsStorageFullWhileReadsGoOnAndTheChangeDoesNotLinger) {
  const auto kept = base::UUID::random();
  const auto keptBytes = fullDiskBody(4000, 1);
  auto first = startDetails(kept, keptBytes.size());
  ASSERT_TRUE(first);
  ASSERT_EQ(putRaw(first->url, keptBytes).value_or(RawAnswer{}).status, 200);
  ASSERT_TRUE(client->objects().commitUpload(token, first->uploadID));

  const auto refused = base::UUID::random();
  const auto refusedBytes = fullDiskBody(6000, 2);
  auto waiting = startDetails(refused, refusedBytes.size());
  ASSERT_TRUE(waiting);

  store->full = true;
  const auto put = putRaw(waiting->url, refusedBytes);
  ASSERT_TRUE(put);
  EXPECT_EQ(*put, (RawAnswer{503, R"({"code":"service.storage_full"})"}));
  EXPECT_NE(put->head.find("Retry-After: 60"), std::string::npos) << put->head;
  // A write of rows alone is refused alike, and is a service failure to the client.
  const auto rowsAlone = startDetails(base::UUID::random(), 10);
  ASSERT_FALSE(rowsAlone);
  EXPECT_TRUE(std::holds_alternative<ServiceUnreachable>(rowsAlone.error()));
  for (int round = 0; round < 3; ++round) {
    auto page = client->objects().changes(token, 0, 100);
    ASSERT_TRUE(page) << round;
    ASSERT_EQ(page->changes.size(), 1u) << round;
    EXPECT_EQ(page->changes[0].objectID, kept) << round;
    EXPECT_EQ(bodyOf(kept), std::optional(keptBytes)) << round;
    EXPECT_TRUE(client->account().keys(token)) << round;
  }
  EXPECT_FALSE(client->objects().commitUpload(token, waiting->uploadID)) << "its bytes were never taken";

  // Room again: the upload goes on from where it was, with no restart.
  store->full = false;
  ASSERT_EQ(putRaw(waiting->url, refusedBytes).value_or(RawAnswer{}).status, 200);
  ASSERT_TRUE(client->objects().commitUpload(token, waiting->uploadID));
  // What was kept is what a start reads.
  stop();
  start();
  EXPECT_EQ(bodyOf(kept), std::optional(keptBytes));
  EXPECT_EQ(bodyOf(refused), std::optional(refusedBytes));
}

// A long poll changes nothing, and may hold for as long as it asked: a read served again alone
// does not wait for it, nor does any write behind that read.
TEST_P(FullStore, AReadServedAgainAloneDoesNotWaitForALongPollHeld) {
  const auto waits = std::make_shared<HeldLongPolls>();
  kept->rules().setWaits(waits);
  const auto revision = client->objects().awaitChanges(token, 0, 0, {});
  ASSERT_TRUE(revision);
  auto longPoll =
      std::async(std::launch::async, [&] { return client->objects().awaitChanges(token, *revision, 25, {}); });
  waits->waitUntilOneIsHeld();

  // A commit refused with tables that cannot be put back leaves them unsure: a read is refused once
  // and served again alone.
  store->full = true;
  store->unreadable = true;
  ASSERT_FALSE(startDetails(base::UUID::random(), 10));
  auto read = std::async(std::launch::async, [&] { return client->account().keys(token); });
  // Only a guard against a hang: the read answers at once once it no longer waits for the poll.
  const bool answered = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  kept->releaseHolds();
  ASSERT_TRUE(answered) << "the read waited for the long poll";
  EXPECT_FALSE(read.get()) << "the tables are not sure: 503";

  store->unreadable = false;
  store->full = false;
  (void)longPoll.get();
  EXPECT_TRUE(client->account().keys(token)) << "the tables put back once the store is read again";
}

INSTANTIATE_TEST_SUITE_P(Stores, FullStore,
                         ::testing::Values(FullDiskStore{"SQLite", false}, FullDiskStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
