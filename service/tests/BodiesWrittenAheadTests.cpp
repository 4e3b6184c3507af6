// A body a storage write takes is on the disk, in its file, before the request waits for its
// commit: written on the request's own thread, so that the bodies of many clients at once go to
// the disk side by side and the one thread that commits writes rows only. On each store that keeps
// bodies as files: SQLite (its larger bodies: a small one is written by its commit, in its rows'
// transaction), and PostgreSQL with a shared folder of bodies (every body).
#include <gtest/gtest.h>

#include <chrono>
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
#include "service/Store/InlineBodies.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/tests/PostgresServer.hpp"
#include "testsupport/LoopbackCertificate.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice aheadLaptop{*base::UUID::fromText("11111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                std::nullopt, "Framework 13"};

std::string aheadNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// A store that notes, for every commit, the sizes of the bodies it was handed still in memory (not
// yet kept in their files): those the commit itself has to write.
class StoreNotingBodies final : public ServiceStore {
 public:
  explicit StoreNotingBodies(std::unique_ptr<ServiceStore> kept) : kept_(std::move(kept)) {}
  StoreResult<std::vector<ServiceRow>> rows() override { return kept_->rows(); }
  StoreResult<void> commit(const ServiceChange& change) override {
    {
      std::lock_guard held(lock);
      for (const auto& body : change.bodies)
        if (!body.bytes.keptPlace()) writtenByCommits.push_back(body.bytes.size());
    }
    return kept_->commit(change);
  }
  StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) override {
    return kept_->row(table, key);
  }
  StoreResult<SharedBytes> body(const std::string& digest) override { return kept_->body(digest); }
  StoreResult<SharedBytes> keptBody(const std::string& digest) override { return kept_->keptBody(digest); }
  StoreResult<void> writeAhead(const SharedBytes& bytes) override { return kept_->writeAhead(bytes); }
  StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) override { return kept_->keepOnlyBodies(named); }
  StoreResult<void> dropBodies(const std::set<std::string>& digests) override { return kept_->dropBodies(digests); }

  std::mutex lock;
  std::vector<std::size_t> writtenByCommits;

 private:
  std::unique_ptr<ServiceStore> kept_;
};

struct AheadStore {
  const char* name;
  bool postgres;
  // The largest body the store keeps beside its rows, written by the commit itself.
  std::size_t largestInRows;
};

class BodiesWrittenAhead : public ::testing::TestWithParam<AheadStore> {
 protected:
  void SetUp() override {
    std::unique_ptr<ServiceStore> inner;
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
      auto opened = PostgresServiceStore::open({(*server)->socketConnection(), folder.path() / "shared"});
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    } else {
      auto opened = SQLiteServiceStore::open(folder.path() / "data");
      ASSERT_TRUE(opened) << opened.error().reason;
      inner = std::move(*opened);
    }
    auto noting = std::make_unique<StoreNotingBodies>(std::move(inner));
    store = noting.get();
    auto opened = KeptService::open(std::move(noting), "https://127.0.0.1/",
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
    auto challenge = client->account().signUpStart("ada@example.org");
    ASSERT_TRUE(challenge);
    SignUpRequest request;
    request.challengeID = *challenge;
    request.code = code;
    request.signInSecret = base::bytesOf("first secret");
    request.device = aheadLaptop;
    request.accountID = base::UUID::random();
    auto session = client->account().signUpComplete(request);
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  void TearDown() override {
    if (kept) kept->releaseHolds();
    front.reset();
    kept.reset();
  }

  testsupport::TemporaryFolder folder{"bodies-ahead"};
  testsupport::LoopbackCertificate certificate;
  std::string code;
  StoreNotingBodies* store = nullptr;
  std::unique_ptr<KeptService> kept;
  std::unique_ptr<platform::BoundedFront> front;
  std::unique_ptr<HttpsServiceClient> client;
  std::string token;
};

// How a computer sends a body through a storage write, committed: whether it was.
struct AheadWrite {
  const char* what;
  std::size_t size;
  bool (*send)(HttpsServiceClient& client, const std::string& token, const base::Bytes& bytes);
};

bool aheadStoresDetails(HttpsServiceClient& client, const std::string& token, const base::UUID& record,
                        const base::Bytes& bytes) {
  auto started = client.objects().startUpload(token, SyncUpload{SyncObjectKind::details, record, record, aheadNow(),
                                                                aheadNow(), "sealed", 1, std::ssize(bytes), 0});
  return started && client.objects().putObject(bytes, started->url) &&
         client.objects().commitUpload(token, started->uploadID);
}

bool aheadSendsAnObject(HttpsServiceClient& client, const std::string& token, const base::Bytes& bytes) {
  return aheadStoresDetails(client, token, base::UUID::random(), bytes);
}

// A sealed file of 252 bytes at a part size of 100: two parts, of 204 and 48 bytes.
bool aheadSendsARecordingFile(HttpsServiceClient& client, const std::string& token, const base::Bytes& bytes) {
  const auto record = base::UUID::random();
  // A recording file belongs to a record whose details are stored.
  if (bytes.size() != 252 || !aheadStoresDetails(client, token, record, base::bytesOf("details"))) return false;
  auto& recordings = client.recordings();
  auto uploadID = recordings.startRecordingUpload(
      token, RecordingUpload{SyncObjectKind::audio, base::UUID::random(), record, aheadNow(), aheadNow(), "m4a", 1,
                             std::ssize(bytes), 0, 100});
  if (!uploadID) return false;
  auto addresses = recordings.partAddresses(token, *uploadID, 1, 2);
  return addresses && addresses->size() == 2 &&
         recordings.putPart(base::Bytes(bytes.begin(), bytes.begin() + 204), (*addresses)[0].url) &&
         recordings.putPart(base::Bytes(bytes.begin() + 204, bytes.end()), (*addresses)[1].url) &&
         client.objects().commitUpload(token, *uploadID);
}

TEST_P(BodiesWrittenAhead, EveryStorageWriteKeepsItsBodyBeforeItsCommitSoTheCommitWritesRowsOnly) {
  const AheadWrite writes[] = {
      {"an object's body", 4096, aheadSendsAnObject},
      {"an object's body past the store's rows", InlineBodies::largest + 1, aheadSendsAnObject},
      {"a recording file's parts", 252, aheadSendsARecordingFile}};
  for (const auto& write : writes) {
    base::Bytes bytes(write.size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + write.size);
    ASSERT_TRUE(write.send(*client, token, bytes)) << write.what;
    std::lock_guard held(store->lock);
    for (const auto size : store->writtenByCommits)
      EXPECT_LE(size, GetParam().largestInRows) << write.what << " was left to its commit";
    store->writtenByCommits.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, BodiesWrittenAhead,
                         ::testing::Values(AheadStore{"SQLite", false, InlineBodies::largest},
                                           AheadStore{"PostgreSQLWithSharedBodies", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
