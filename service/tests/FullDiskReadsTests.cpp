// Reads while writers meet a full disk: eight computers of one account keep writing objects while
// the disk of the service's store fills, and other computers read beside them (an object's row, the
// change feed, the keys, the devices). A read never waits on a change that cannot be kept: each is
// answered as the store holds the account, never 503 while the store can be read, and never with a
// change that was refused and put back (whatever a read answered is there after a restart). Run on
// the program itself on a small tmpfs the test mounts (as root; on PostgreSQL the service's tables
// live in a tablespace on it), skipped where no tmpfs can be mounted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/Service/ServiceError.hpp"
#include "core/Service/Wire.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "service/tests/SmallDisk.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice fullDiskReadsLaptop{*base::UUID::fromText("41111111-2222-4333-8444-777777777777"), "linux",
                                        std::nullopt, std::nullopt, "Framework 13"};

// How long the writers go on at most while the test waits for the disk to refuse them.
constexpr auto fullDiskReadsPatience = std::chrono::minutes(2);

struct FullDiskReadsStore {
  const char* name;
  bool postgres;
};

// What the writers were told: the objects acknowledged (by record, with the revision each took),
// the 503s, and any other failure.
struct FullDiskReadsWrites {
  std::map<base::UUID, std::int64_t> acknowledged;
  int refused = 0;
  int otherFailures = 0;
};

// What one kind of read answered: each fault (a 503, or an answer the store does not hold), and
// the objects it answered, by record, with their revisions.
struct FullDiskReadsSeen {
  std::vector<std::string> faults;
  std::map<base::UUID, std::int64_t> objects;
};

class FullDiskReads : public ::testing::TestWithParam<FullDiskReadsStore> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-fullreads-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    disk = std::make_unique<SmallDisk>(root / "disk");
    if (!disk->failure.empty()) GTEST_SKIP() << disk->failure;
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
        service->signUp("ada@example.org", base::bytesOf("first secret"), fullDiskReadsLaptop, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  void TearDown() override {
    service.reset();
    if (postgres && disk && disk->failure.empty()) {
      postgres->emptyDatabase();
      admin("ALTER DATABASE tallowmere RESET default_tablespace");
      admin("DROP TABLESPACE IF EXISTS full_disk_reads");
    }
    disk.reset();
    std::filesystem::remove_all(root);
  }

  // New tables of the database go to a tablespace on the small disk.
  void putTablesOnTheDisk() {
    disk->makeTablespaceFolder(root);
    admin("DROP TABLESPACE IF EXISTS full_disk_reads");
    admin("CREATE TABLESPACE full_disk_reads LOCATION '" + disk->tablespaceFolder().string() + "'");
    admin("ALTER DATABASE tallowmere SET default_tablespace = full_disk_reads");
  }
  void admin(const std::string& sql) {
    auto connection = PostgresConnection::open(postgres->socketConnection(), "full-disk-reads-test");
    ASSERT_TRUE(connection) << connection.error().message;
    auto ran = (*connection)->run(sql.c_str());
    ASSERT_TRUE(ran) << sql << ": " << ran.error().message;
  }

  // One 4 KiB details object of its own record (start, storage write, commit): its revision, or
  // the failure of the first call that failed.
  static ServiceResult<std::int64_t> writeObject(HttpsServiceClient& client, const std::string& token,
                                                 const base::UUID& record, std::uint8_t seed) {
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    auto started = client.objects().startUpload(
        token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, 4096, 0});
    if (!started) return std::unexpected(started.error());
    if (auto put = client.objects().putObject(base::Bytes(4096, seed), started->url); !put)
      return std::unexpected(put.error());
    return client.objects().commitUpload(token, started->uploadID);
  }

  std::filesystem::path root;
  std::unique_ptr<SmallDisk> disk;
  PostgresServer* postgres = nullptr;
  std::unique_ptr<ServiceProcess> service;
  std::string token;
};

bool fullDiskReads503(const ServiceError& error) { return std::holds_alternative<ServiceUnreachable>(error); }

// A kind of read a client makes, with what it must answer: it notes each fault, and the objects it
// answered, in what it has seen.
struct FullDiskReadsKind {
  const char* name;
  int reads;
  std::function<void(HttpsServiceClient&, FullDiskReadsSeen&)> read;
};

TEST_P(FullDiskReads, EachReadAnswersTheStoredStateWhileEightWritersMeetTheFullDisk) {
  // What the account holds before the disk fills: an object, its keys, its one device.
  auto& client = service->client();
  const auto kept = base::UUID::random();
  const auto keptRevision = writeObject(client, token, kept, 7);
  ASSERT_TRUE(keptRevision);
  const auto keys = client.account().keys(token);
  ASSERT_TRUE(keys);
  const auto devices = client.approvals().devices(token);
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 1u);

  std::mutex lock;
  FullDiskReadsWrites writes;
  std::atomic<bool> stop = false;
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 8; ++writer)
    writers.emplace_back([&, writer, own = std::shared_ptr(service->newClient())] {
      for (int n = 0; !stop; ++n) {
        const auto record = base::UUID::random();
        const auto revision = writeObject(*own, token, record, static_cast<std::uint8_t>(writer * 31 + n));
        std::lock_guard held(lock);
        if (revision)
          writes.acknowledged.emplace(record, *revision);
        else if (fullDiskReads503(revision.error()))
          ++writes.refused;
        else
          ++writes.otherFailures;
      }
    });
  const auto waitFor = [&](const std::function<bool()>& enough) {
    const auto until = std::chrono::steady_clock::now() + fullDiskReadsPatience;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard held(lock);
        if (enough()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  // The disk fills while the writers go on; the reads begin once it refuses them.
  const bool writing = waitFor([&] { return writes.acknowledged.size() >= 20; });
  disk->fill();
  const bool refusing = waitFor([&] { return writes.refused > 0; });
  int refusedBeforeTheReads = 0;
  {
    std::lock_guard held(lock);
    refusedBeforeTheReads = writes.refused;
  }

  // Each object a read answers is one a writer was told of, or one whose commit it was answered
  // 503 for (kept or not, which the restart below tells); the feed holds every object acknowledged
  // before it was read.
  const auto acknowledgedNow = [&] {
    std::lock_guard held(lock);
    return writes.acknowledged;
  };
  const std::vector<FullDiskReadsKind> kinds{
      {"an object's row", 40,
       [&](HttpsServiceClient& reader, FullDiskReadsSeen& seen) {
         auto row = reader.objects().object(token, SyncObjectKind::details, kept);
         if (!row)
           seen.faults.push_back(fullDiskReads503(row.error()) ? "503" : "another failure");
         else if (row->revision != *keptRevision)
           seen.faults.push_back("revision " + std::to_string(row->revision));
       }},
      {"the change feed", 20,
       [&](HttpsServiceClient& reader, FullDiskReadsSeen& seen) {
         const auto before = acknowledgedNow();
         std::map<base::UUID, std::int64_t> listed;
         for (std::int64_t after = 0;;) {
           auto page = reader.objects().changes(token, after, 500);
           if (!page) {
             seen.faults.push_back(fullDiskReads503(page.error()) ? "503" : "another failure");
             return;
           }
           for (const auto& row : page->changes) listed.emplace(row.objectID, row.revision);
           if (!page->hasMore) break;
           after = page->nextAfter;
         }
         if (!listed.contains(kept)) seen.faults.push_back("the object kept first is missing");
         for (const auto& [record, revision] : before)
           if (!listed.contains(record) || listed.at(record) != revision)
             seen.faults.push_back("acknowledged and not listed: " + record.text());
         seen.objects.merge(listed);
       }},
      {"the keys", 20,
       [&](HttpsServiceClient& reader, FullDiskReadsSeen& seen) {
         auto read = reader.account().keys(token);
         if (!read)
           seen.faults.push_back(fullDiskReads503(read.error()) ? "503" : "another failure");
         else if (*read != *keys)
           seen.faults.push_back("other keys");
       }},
      {"the devices", 20,
       [&](HttpsServiceClient& reader, FullDiskReadsSeen& seen) {
         auto read = reader.approvals().devices(token);
         if (!read)
           seen.faults.push_back(fullDiskReads503(read.error()) ? "503" : "another failure");
         else if (read->size() != 1 || read->front().id != devices->front().id)
           seen.faults.push_back("other devices");
       }},
  };
  std::vector<FullDiskReadsSeen> seen(kinds.size());
  std::vector<std::thread> readers;
  for (std::size_t kind = 0; kind < kinds.size(); ++kind)
    readers.emplace_back([&, kind, own = std::shared_ptr(service->newClient())] {
      for (int n = 0; n < kinds[kind].reads; ++n) kinds[kind].read(*own, seen[kind]);
    });
  for (auto& reader : readers) reader.join();
  int refusedDuringTheReads = 0;
  {
    std::lock_guard held(lock);
    refusedDuringTheReads = writes.refused - refusedBeforeTheReads;
  }
  stop = true;
  for (auto& writer : writers) writer.join();
  disk->makeRoom();

  ASSERT_TRUE(writing) << "the writers never got going";
  ASSERT_TRUE(refusing) << "the full disk never refused a write";
  EXPECT_GT(refusedDuringTheReads, 0) << "the writers met the full disk while the reads were made";
  EXPECT_EQ(writes.otherFailures, 0) << "every refusal of a write is a 503";
  for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
    const auto& faults = seen[kind].faults;
    EXPECT_TRUE(faults.empty()) << kinds[kind].name << ": " << faults.size() << " of " << kinds[kind].reads
                                << " reads went wrong, the first: " << faults.front();
  }

  // Started again, the service holds every object a read answered, at the revision it answered.
  service->kill();
  ASSERT_TRUE(service->start()) << service->failure;
  for (const auto& read : seen)
    for (const auto& [record, revision] : read.objects) {
      const auto row = service->client().objects().object(token, SyncObjectKind::details, record);
      ASSERT_TRUE(row) << "read, and never kept: " << record.text();
      EXPECT_EQ(row->revision, revision) << record.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, FullDiskReads,
                         ::testing::Values(FullDiskReadsStore{"SQLite", false}, FullDiskReadsStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
