// `tallowmere-service backup DIR` while the service runs and a client writes, and the restore the
// guide gives (stop the service, the copy moved into place as the data folder, start): the copy
// starts and serves every write acknowledged before the backup began, and each write it holds from
// during the backup whole. A backup reads the data folder only and goes into a new or empty folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/Wire.hpp"
#include "service/Store/StoreSchema.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice backupLaptop{*base::UUID::fromText("31111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                 std::nullopt, "Framework 13"};

struct BackupRun {
  int exitStatus = -1;
  std::string printed;
};

// The program run to its end with the arguments; what it printed on both outputs.
BackupRun backupRun(const std::string& arguments) {
  BackupRun run;
  FILE* program = ::popen((std::string(TALLOWMERE_SERVICE_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
  if (!program) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, program)) > 0;) run.printed.append(buffer, got);
  const int status = ::pclose(program);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

unsigned backupMode(const std::filesystem::path& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

class ServiceBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-backup-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    service.reset();
    std::filesystem::remove_all(root);
  }

  // The service started on root/data with the members of service.json, and an account signed up.
  void startService(const std::string& members) {
    service = std::make_unique<ServiceProcess>(root / "data");
    service->configMembers = members;
    ASSERT_TRUE(service->start()) << service->failure;
    auto session =
        service->signUp("ada@example.org", base::bytesOf("first secret"), backupLaptop, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
  }

  // A details object of its own record, uploaded whole: its record once acknowledged, or none.
  std::optional<base::UUID> storeDetails(const base::Bytes& bytes) {
    const auto record = base::UUID::random();
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    auto& objects = service->client().objects();
    const SyncUpload upload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0};
    auto started = objects.startUpload(token, upload);
    if (!started || !objects.putObject(bytes, started->url) || !objects.commitUpload(token, started->uploadID))
      return std::nullopt;
    return record;
  }

  std::optional<base::Bytes> bodyOf(const base::UUID& record) {
    auto row = service->client().objects().object(token, SyncObjectKind::details, record);
    if (!row || !row->downloadURL) return std::nullopt;
    auto body = service->client().objects().getObject(*row->downloadURL);
    return body ? *body : std::nullopt;
  }

  // Every other one small, kept in the database beside its row, the rest files of their own.
  static base::Bytes detailsBytes(int n) {
    const std::size_t size = n % 2 ? 96 * 1024 : 4096;
    return base::bytesOf("details " + std::to_string(n) + " " + std::string(size, char('a' + n % 26)));
  }

  // The writes acknowledged before the backup began, and those acknowledged once it had.
  struct Written {
    std::map<base::UUID, base::Bytes> before, during;
  };

  // Writes before the backup, then on a thread of their own all through it: the backup begins once
  // that thread has written, and the thread stops once it has written again after the backup ended.
  Written writtenAroundTheBackup(const std::function<void()>& backup) {
    Written written;
    for (int n = 0; n < 12; ++n) {
      auto record = storeDetails(detailsBytes(n));
      EXPECT_TRUE(record);
      if (record) written.before.emplace(*record, detailsBytes(n));
    }
    std::mutex lock;
    std::condition_variable wrote;
    std::map<base::UUID, base::Bytes> acknowledged;
    int failedWrites = 0;
    bool stopWriting = false;
    std::thread writer([&] {
      for (int n = 100;; ++n) {
        auto record = storeDetails(detailsBytes(n));
        std::lock_guard held(lock);
        if (record)
          acknowledged.emplace(*record, detailsBytes(n));
        else
          ++failedWrites;
        wrote.notify_all();
        if (stopWriting) return;
      }
    });
    // Waits for one more write than the writer has acknowledged now, and answers those it had.
    const auto oneMoreWrite = [&] {
      std::unique_lock held(lock);
      const auto had = acknowledged;
      wrote.wait(held, [&] { return acknowledged.size() > had.size() || failedWrites > 0; });
      return had;
    };
    oneMoreWrite();
    const auto beforeBackup = oneMoreWrite();
    written.before.insert(beforeBackup.begin(), beforeBackup.end());
    backup();
    oneMoreWrite();
    {
      std::lock_guard held(lock);
      stopWriting = true;
    }
    writer.join();
    EXPECT_EQ(failedWrites, 0);
    for (const auto& [record, bytes] : acknowledged)
      if (!written.before.contains(record)) written.during.emplace(record, bytes);
    return written;
  }

  // On the restored service: every write from before the backup, and each one from during it
  // that the copy holds, whole; and it takes new writes under the session the copy kept.
  void expectRestored(const Written& written) {
    for (const auto& [record, bytes] : written.before) EXPECT_EQ(bodyOf(record), std::optional(bytes));
    std::size_t inCopy = 0;
    for (const auto& [record, bytes] : written.during) {
      auto body = bodyOf(record);
      if (body) {
        ++inCopy;
        EXPECT_EQ(*body, bytes);
      }
    }
    EXPECT_TRUE(storeDetails(detailsBytes(999)));
    RecordProperty("writesDuringTheBackupInTheCopy", std::to_string(inCopy));
  }

  std::filesystem::path root;
  std::unique_ptr<ServiceProcess> service;
  std::string token;
};

// Where the copy goes: beside the data folder (its bodies hard links), or on another file system
// (/dev/shm, a tmpfs: its bodies copies).
struct BackupPlace {
  const char* name;
  bool anotherFileSystem;
};

class ServiceBackupInto : public ServiceBackup, public ::testing::WithParamInterface<BackupPlace> {
 protected:
  void TearDown() override {
    if (!elsewhere.empty()) std::filesystem::remove_all(elsewhere);
    ServiceBackup::TearDown();
  }
  std::filesystem::path elsewhere;
};

TEST_P(ServiceBackupInto, ACopyTakenWhileAThreadWritesStartsWithEveryWriteAcknowledgedBeforeIt) {
  startService("");
  auto copy = root / "copy";
  if (GetParam().anotherFileSystem) {
    char pattern[] = "/dev/shm/tallowmere-backup-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    elsewhere = pattern;
    struct stat here {
    }, there{};
    ASSERT_EQ(::stat(root.c_str(), &here), 0);
    ASSERT_EQ(::stat(elsewhere.c_str(), &there), 0);
    if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the file system of /tmp here";
    copy = elsewhere / "copy";
  }
  BackupRun backup;
  const auto written = writtenAroundTheBackup(
      [&] { backup = backupRun("--data " + (root / "data").string() + " backup " + copy.string()); });
  ASSERT_EQ(backup.exitStatus, 0) << backup.printed;
  EXPECT_NE(backup.printed.find("tallowmere-service: backed up " + (root / "data").string() + " into " + copy.string()),
            std::string::npos)
      << backup.printed;
  // The small bodies went with the database's snapshot; of the files, on one file system every one
  // is a hard link, on another none.
  std::smatch counted;
  ASSERT_TRUE(std::regex_search(backup.printed, counted,
                                std::regex(R"(, (\d+) bodies \((\d+) in the database, (\d+) as hard links\))")))
      << backup.printed;
  const auto bodies = std::stoul(counted[1]);
  const auto inDatabase = std::stoul(counted[2]);
  EXPECT_GE(bodies, written.before.size());
  EXPECT_GE(inDatabase, written.before.size() / 2);
  EXPECT_GE(bodies - inDatabase, written.before.size() / 2);
  EXPECT_EQ(std::stoul(counted[3]), GetParam().anotherFileSystem ? 0 : bodies - inDatabase);
  EXPECT_EQ(std::size_t(std::distance(std::filesystem::directory_iterator(copy / "bodies"), {})), bodies - inDatabase);

  // The copy is private, as the data folder is: only its owner reads it.
  EXPECT_EQ(backupMode(copy), 0700u);
  EXPECT_EQ(backupMode(copy / "bodies"), 0700u);
  for (const char* file : {"service.sqlite", "service.json", "certificate.pem", "key.pem"})
    EXPECT_EQ(backupMode(copy / file), 0600u) << file;
  EXPECT_FALSE(std::filesystem::exists(copy / "tallowmere-service.lock")) << "the backup copied the live lock";
  {
    auto copied = SQLiteConnection::open((copy / "service.sqlite").string(), true);
    ASSERT_TRUE(copied);
    auto version = (*copied)->scalar("PRAGMA user_version");
    ASSERT_TRUE(version && *version);
    EXPECT_EQ((*version)->integer(), std::optional<std::int64_t>(storeSchema::current)) << "the copy lost its mark";
  }

  // Restored as the guide says: the service stopped, the copy put in its place, a start on it.
  ASSERT_EQ(service->stop(), 0);
  std::filesystem::rename(root / "data", root / "live");
  ASSERT_EQ(std::system(("cp -a " + copy.string() + " " + (root / "data").string()).c_str()), 0);
  ASSERT_TRUE(service->start()) << service->failure << "\n" << service->printed();
  expectRestored(written);
}

INSTANTIATE_TEST_SUITE_P(Places, ServiceBackupInto,
                         ::testing::Values(BackupPlace{"BesideTheDataFolder", false},
                                           BackupPlace{"OnAnotherFileSystem", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The guide's steps for PostgreSQL with a shared folder of bodies, as it gives them: pg_dump while
// the service runs, then the folder of bodies copied; restored with pg_restore into the emptied
// database and the folder moved into place.
TEST_F(ServiceBackup, APostgresDumpTakenWhileAThreadWritesThenItsBodiesRestoresEveryWriteAcknowledgedBeforeIt) {
  auto server = PostgresServer::shared();
  ASSERT_TRUE(server) << server.error();
  (*server)->emptyDatabase();
  const auto database = (*server)->socketConnection();
  const auto shared = root / "shared";
  startService("\"database\": \"" + database + "\", \"sharedBodies\": \"" + shared.string() + "\"");
  const auto dump = root / "tallowmere.dump";
  const auto copy = root / "shared-copy";
  int dumped = -1, copied = -1;
  const auto written = writtenAroundTheBackup([&] {
    dumped = std::system(("pg_dump --format=custom --file=" + dump.string() + " --dbname='" + database + "'").c_str());
    copied = std::system(("mkdir -m 700 " + copy.string() + " && find " + shared.string() +
                          " -maxdepth 1 -type f -name '[0-9a-f]*' -exec cp -p -t " + copy.string() + " {} +")
                             .c_str());
  });
  ASSERT_EQ(dumped, 0);
  ASSERT_EQ(copied, 0);

  ASSERT_EQ(service->stop(), 0);
  // The database lost, and the folder of bodies with it.
  (*server)->emptyDatabase();
  std::filesystem::rename(shared, root / "shared-lost");
  ASSERT_EQ(
      std::system(("pg_restore --clean --if-exists --no-owner --dbname='" + database + "' " + dump.string()).c_str()),
      0);
  std::filesystem::rename(copy, shared);
  ASSERT_TRUE(service->start()) << service->failure << "\n" << service->printed();
  expectRestored(written);
}

TEST_F(ServiceBackup, ARefusalNamesWhyAndLeavesTheTargetAsItWas) {
  startService("");
  std::filesystem::create_directories(root / "full");
  std::ofstream(root / "full" / "notes.txt") << "kept";
  std::filesystem::create_directories(root / "elsewhere");
  std::ofstream(root / "elsewhere" / "service.json") << "{\"database\": \"host=/nonexistent dbname=none\"}\n";
  const auto data = "--data " + (root / "data").string();
  struct Case {
    const char* name;
    std::string arguments;
    std::string refusal;
  } cases[] = {
      {"into a folder that holds a file", data + " backup " + (root / "full").string(),
       (root / "full").string() + " is not empty (it holds notes.txt): a backup goes into a new or empty folder"},
      {"into a file", data + " backup " + (root / "full" / "notes.txt").string(),
       (root / "full" / "notes.txt").string() + " is not a folder"},
      {"into the data folder itself", data + " backup " + (root / "data" / "copy").string(),
       " is inside the data folder " + (root / "data").string() + ": a backup goes into a folder of its own"},
      {"of rows kept in PostgreSQL", "--data " + (root / "elsewhere").string() + " backup " + (root / "pg").string(),
       "the rows are kept in PostgreSQL: back them up with pg_dump"},
  };
  for (const auto& c : cases) {
    const auto run = backupRun(c.arguments);
    EXPECT_EQ(run.exitStatus, 1) << c.name << ": " << run.printed;
    EXPECT_NE(run.printed.find("tallowmere-service: no backup: "), std::string::npos) << c.name << ": " << run.printed;
    EXPECT_NE(run.printed.find(c.refusal), std::string::npos) << c.name << ": " << run.printed;
  }
  std::ifstream kept(root / "full" / "notes.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "full"), {}), 1);
  EXPECT_FALSE(std::filesystem::exists(root / "data" / "copy"));
  EXPECT_FALSE(std::filesystem::exists(root / "pg"));
}

}  // namespace
}  // namespace tallowmere::service::testing
