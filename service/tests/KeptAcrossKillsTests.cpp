// The service program killed with SIGKILL while a client writes, and started again: every write it
// acknowledged is there, and an upload in parts goes on from the parts it holds. On each store: the
// embedded SQLite one (a small body in the database beside its row, a larger one a file of its
// own), and PostgreSQL (a server the test program starts).
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/Wire.hpp"
#include "service/Store/InlineBodies.hpp"
#include "service/Store/StateRows.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice keptLaptop{*base::UUID::fromText("11111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                               std::nullopt, "Framework 13"};

std::string keptNow() { return Wire::momentText(std::chrono::system_clock::now()); }

// The store the service keeps its rows in, by the members of service.json that choose it.
struct KeptStore {
  const char* name;
  bool postgres;
};

class KeptAcrossKills : public ::testing::TestWithParam<KeptStore> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-kept-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    std::string storeMembers;
    if (GetParam().postgres) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
      storeMembers = "\"database\": \"" + (*server)->socketConnection() + "\"";
    }
    service = std::make_unique<ServiceProcess>(root / "data");
    service->configMembers = storeMembers;
    ASSERT_TRUE(service->start()) << service->failure;
    token = signUp("ada@example.org");
    ASSERT_FALSE(token.empty());
  }
  void TearDown() override {
    service.reset();
    std::filesystem::remove_all(root);
  }

  std::string signUp(const std::string& email) {
    auto session = service->signUp(email, base::bytesOf("first secret"), keptLaptop, base::UUID::random());
    return session ? session->accessToken : std::string();
  }

  // A details object of its own record, uploaded whole (through the client given, or the
  // service's own): its revision, or none.
  std::optional<std::int64_t> storeDetails(const base::UUID& record, const base::Bytes& bytes,
                                           HttpsServiceClient* through = nullptr) {
    auto& objects = (through ? *through : service->client()).objects();
    const SyncUpload upload{SyncObjectKind::details, record, record, keptNow(), keptNow(), "sealed", 1,
                            std::ssize(bytes),       0};
    auto started = objects.startUpload(token, upload);
    if (!started || !objects.putObject(bytes, started->url)) return std::nullopt;
    auto revision = objects.commitUpload(token, started->uploadID);
    return revision ? std::optional(*revision) : std::nullopt;
  }

  // The body stored under the object now, read the way a second computer reads it.
  std::optional<base::Bytes> bodyOf(SyncObjectKind kind, const base::UUID& id) {
    auto row = service->client().objects().object(token, kind, id);
    if (!row || !row->downloadURL) return std::nullopt;
    auto body = service->client().objects().getObject(*row->downloadURL);
    return body ? *body : std::nullopt;
  }

  // Where the SQLite store keeps the body of these bytes: "database", "file", or "nowhere".
  std::string whereKept(const base::Bytes& bytes) {
    const auto digest = stateRows::digestOf(SharedBytes(bytes));
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), true);
    EXPECT_TRUE(database);
    auto row = database ? (*database)->scalar("SELECT 1 FROM bodies WHERE digest = ?", {digest})
                        : SQLResult<std::optional<SQLValue>>();
    if (row && *row) return "database";
    return std::filesystem::exists(root / "data" / "bodies" / digest) ? "file" : "nowhere";
  }

  std::filesystem::path root;
  std::unique_ptr<ServiceProcess> service;
  std::string token;
};

// The bytes of a details object of this record, of this size.
base::Bytes keptBytes(const base::UUID& record, std::size_t size) {
  auto bytes = base::bytesOf("details " + record.text());
  bytes.resize(size, static_cast<std::uint8_t>(size));
  return bytes;
}

struct KeptWrite {
  base::UUID record;
  base::Bytes bytes;
};

TEST_P(KeptAcrossKills, EveryAcknowledgedWriteOutlivesAKillInTheMiddleOfWriting) {
  // Kills land after these many further acknowledged writes of bodies of this size, while the next
  // one is in flight; on SQLite each body lies where its size puts it.
  struct Kill {
    std::size_t more;
    std::size_t size;
    const char* keptOnSQLite;
  };
  const Kill kills[] = {{1, 60, "database"},
                        {4, InlineBodies::largest, "database"},
                        {9, InlineBodies::largest + 1, "file"},
                        {4, 4096, "database"}};
  std::vector<KeptWrite> acknowledged;
  for (const auto& kill : kills) {
    std::mutex lock;
    std::condition_variable told;
    const std::size_t target = acknowledged.size() + kill.more;
    std::thread writer([&] {
      for (;;) {
        const auto record = base::UUID::random();
        const auto bytes = keptBytes(record, kill.size);
        if (!storeDetails(record, bytes)) return;  // the service is gone
        std::lock_guard held(lock);
        acknowledged.push_back({record, bytes});
        told.notify_all();
      }
    });
    {
      std::unique_lock held(lock);
      ASSERT_TRUE(told.wait_for(held, std::chrono::minutes(2), [&] { return acknowledged.size() >= target; }));
    }
    service->kill();
    writer.join();
    ASSERT_TRUE(service->start()) << service->failure;
    for (const auto& write : acknowledged)
      EXPECT_EQ(bodyOf(SyncObjectKind::details, write.record), std::optional(write.bytes)) << write.record.text();
    if (!GetParam().postgres) {
      EXPECT_EQ(whereKept(acknowledged.back().bytes), kill.keptOnSQLite) << kill.size << " bytes";
    }
  }
  // The session outlived the kills too, and the change feed lists every write.
  auto page = service->client().objects().changes(token, 0, 500);
  ASSERT_TRUE(page);
  EXPECT_GE(page->changes.size(), acknowledged.size());
}

// Eight computers of the account write at once, so that the service commits their changes in
// groups, a group's bodies written ahead on their requests' threads; the kill lands once every one
// of them has been answered a few times, while they all go on writing.
TEST_P(KeptAcrossKills, EveryWriteAcknowledgedToEightConcurrentWritersOutlivesAKill) {
  constexpr int writers = 8;
  constexpr std::size_t acknowledgedEach = 3;
  std::vector<KeptWrite> acknowledged;
  for (int kill = 0; kill < 2; ++kill) {
    std::mutex lock;
    std::condition_variable told;
    std::vector<std::size_t> answered(writers, 0);
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
      threads.emplace_back([&, writer, client = std::shared_ptr(service->newClient())] {
        for (;;) {
          const auto record = base::UUID::random();
          base::Bytes bytes(4096);
          for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + writer);
          const auto named = base::bytesOf(record.text());
          std::copy(named.begin(), named.end(), bytes.begin());
          if (!storeDetails(record, bytes, client.get())) return;  // the service is gone
          std::lock_guard held(lock);
          acknowledged.push_back({record, std::move(bytes)});
          ++answered[writer];
          told.notify_all();
        }
      });
    }
    bool everyOneAnswered = false;
    {
      std::unique_lock held(lock);
      everyOneAnswered = told.wait_for(held, std::chrono::minutes(2), [&] {
        return std::all_of(answered.begin(), answered.end(), [&](std::size_t n) { return n >= acknowledgedEach; });
      });
    }
    service->kill();
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(everyOneAnswered);
    ASSERT_TRUE(service->start()) << service->failure;
    for (const auto& write : acknowledged)
      EXPECT_TRUE(bodyOf(SyncObjectKind::details, write.record) == write.bytes)
          << "acknowledged and not kept: " << write.record.text();
  }
}

TEST_P(KeptAcrossKills, AnUploadInPartsGoesOnAfterARestartFromThePartsItHolds) {
  const auto record = base::UUID::random();
  ASSERT_TRUE(storeDetails(record, base::bytesOf("details")));
  // Two parts of a 100-byte part size: 104 + 100 bytes, then 28 + 20.
  const std::int64_t partSize = 100;
  base::Bytes file(252);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const auto fileID = base::UUID::random();
  auto& recordings = service->client().recordings();
  auto uploadID =
      recordings.startRecordingUpload(token, RecordingUpload{SyncObjectKind::audio, fileID, record, keptNow(),
                                                             keptNow(), "m4a", 1, std::ssize(file), 0, partSize});
  ASSERT_TRUE(uploadID);
  auto addresses = recordings.partAddresses(token, *uploadID, 1, 2);
  ASSERT_TRUE(addresses);
  ASSERT_EQ(addresses->size(), 2u);
  const base::Bytes first(file.begin(), file.begin() + 204);
  const base::Bytes second(file.begin() + 204, file.end());
  ASSERT_TRUE(recordings.putPart(first, (*addresses)[0].url));

  service->kill();
  ASSERT_TRUE(service->start()) << service->failure;
  auto& again = service->client().recordings();
  auto held = again.uploadedParts(token, *uploadID);
  ASSERT_TRUE(held);
  EXPECT_EQ(*held, (std::vector<UploadedPart>{{1, 204}}));
  // The address handed out before the restart still takes its part.
  ASSERT_TRUE(again.putPart(second, (*addresses)[1].url));
  ASSERT_TRUE(service->client().objects().commitUpload(token, *uploadID));

  ASSERT_EQ(service->stop(), 0);
  ASSERT_TRUE(service->start()) << service->failure;
  EXPECT_EQ(bodyOf(SyncObjectKind::audio, fileID), std::optional(file));
}

INSTANTIATE_TEST_SUITE_P(Stores, KeptAcrossKills,
                         ::testing::Values(KeptStore{"SQLite", false}, KeptStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
