// One service keeps one store. A second program started on a folder a running service keeps (the
// data folder, or with PostgreSQL the shared folder of bodies) is refused before it reads or
// removes anything there, naming the process that keeps it; the first goes on serving, and once
// it is killed with SIGKILL a new start takes the folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/Service/Wire.hpp"
#include "service/Store/DataFolderLock.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice oneServiceLaptop{*base::UUID::fromText("21111111-2222-4333-8444-555555555555"), "linux",
                                     std::nullopt, std::nullopt, "Framework 13"};

// Where the two programs keep their rows and bodies.
enum class OneServiceStores {
  sqlite,                // both on one data folder
  postgresOneFolder,     // both on one data folder, so one database
  postgresSharedBodies,  // data folders and databases of their own, one folder of bodies
};

struct OneServiceCase {
  const char* name;
  OneServiceStores stores;
};

class OneServicePerFolder : public ::testing::TestWithParam<OneServiceCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-one-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    if (GetParam().stores != OneServiceStores::sqlite) {
      auto server = PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
      firstDatabase = (*server)->socketConnection();
      secondDatabase = secondDatabaseOf(**server);
    }
    switch (GetParam().stores) {
      case OneServiceStores::sqlite:
        firstMembers = secondMembers = "";
        secondFolder = root / "data";
        keptFolder = root / "data";
        bodies = root / "data" / "bodies";
        break;
      case OneServiceStores::postgresOneFolder:
        firstMembers = secondMembers = "\"database\": \"" + firstDatabase + "\"";
        secondFolder = root / "data";
        keptFolder = root / "data";
        break;
      case OneServiceStores::postgresSharedBodies:
        bodies = root / "shared";
        firstMembers = "\"database\": \"" + firstDatabase + "\", \"sharedBodies\": \"" + bodies->string() + "\"";
        secondMembers = "\"database\": \"" + secondDatabase + "\", \"sharedBodies\": \"" + bodies->string() + "\"";
        secondFolder = root / "second";
        keptFolder = *bodies;
        break;
    }
    first = startedOn(root / "data", firstMembers);
    ASSERT_TRUE(first);
    auto session =
        first->signUp("ada@example.org", base::bytesOf("first secret"), oneServiceLaptop, base::UUID::random());
    ASSERT_TRUE(session);
    token = session->accessToken;
  }
  void TearDown() override {
    first.reset();
    std::filesystem::remove_all(root);
  }

  // A database of its own on the test program's server, emptied.
  static std::string secondDatabaseOf(const PostgresServer& server) {
    auto admin = PostgresConnection::open(server.socketConnection(), "tallowmere-tests");
    EXPECT_TRUE(admin);
    if (!admin) return {};
    (void)(*admin)->run("CREATE DATABASE tallowmere_second");
    auto connection = server.socketConnection();
    connection.replace(connection.find("dbname=tallowmere"), 17, "dbname=tallowmere_second");
    auto second = PostgresConnection::open(connection, "tallowmere-tests");
    EXPECT_TRUE(second);
    if (second) {
      EXPECT_TRUE((*second)->run("DROP TABLE IF EXISTS service_rows, service_bodies"));
    }
    return connection;
  }

  std::unique_ptr<ServiceProcess> startedOn(const std::filesystem::path& folder, const std::string& members) {
    auto program = std::make_unique<ServiceProcess>(folder);
    program->configMembers = members;
    if (!program->start()) {
      ADD_FAILURE() << program->failure << "\n" << program->printed();
      return nullptr;
    }
    return program;
  }

  // A details object of its own record, uploaded whole through the program: its record, or none.
  std::optional<base::UUID> storeDetails(ServiceProcess& program, const base::Bytes& bytes) {
    const auto record = base::UUID::random();
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    auto& objects = program.client().objects();
    const SyncUpload upload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0};
    auto started = objects.startUpload(token, upload);
    if (!started || !objects.putObject(bytes, started->url) || !objects.commitUpload(token, started->uploadID))
      return std::nullopt;
    return record;
  }

  std::optional<base::Bytes> bodyOf(ServiceProcess& program, const base::UUID& record) {
    auto row = program.client().objects().object(token, SyncObjectKind::details, record);
    if (!row || !row->downloadURL) return std::nullopt;
    auto body = program.client().objects().getObject(*row->downloadURL);
    return body ? *body : std::nullopt;
  }

  std::filesystem::path root;
  std::string firstDatabase, secondDatabase, firstMembers, secondMembers;
  std::filesystem::path secondFolder, keptFolder;
  std::optional<std::filesystem::path> bodies;
  std::unique_ptr<ServiceProcess> first;
  std::string token;
};

TEST_P(OneServicePerFolder, ASecondStartIsRefusedTheFirstServesOnAndAStartAfterAKillTakesTheFolder) {
  std::map<base::UUID, base::Bytes> acknowledged;
  for (const char* text : {"first details", "second details", "third details"}) {
    auto record = storeDetails(*first, base::bytesOf(text));
    ASSERT_TRUE(record);
    acknowledged.emplace(*record, base::bytesOf(text));
  }
  // A body the first program is writing as the second starts: a fresh file, named once synced.
  std::optional<std::filesystem::path> inFlight;
  if (bodies) {
    inFlight = *bodies / ("." + std::string(64, 'a') + "." + base::UUID::random().text());
    std::ofstream(*inFlight) << "half a body";
  }

  ServiceProcess second(secondFolder);
  second.configMembers = secondMembers;
  EXPECT_FALSE(second.start()) << "a second service serves on the folder the first keeps";
  EXPECT_EQ(second.exitStatus, std::optional(1));
  const std::string refusal =
      "tallowmere-service: another tallowmere-service (process " + std::to_string(first->pid()) + " on ";
  EXPECT_NE(second.printed().find(refusal), std::string::npos) << second.printed();
  EXPECT_NE(second.printed().find(") keeps its data in " + keptFolder.string() + ": stop it first"), std::string::npos)
      << second.printed();
  if (inFlight) {
    EXPECT_TRUE(std::filesystem::exists(*inFlight)) << "the refused start removed a body being written";
  }

  // The first is unharmed: what it acknowledged reads back, and it takes more.
  auto more = storeDetails(*first, base::bytesOf("fourth details"));
  ASSERT_TRUE(more);
  acknowledged.emplace(*more, base::bytesOf("fourth details"));
  for (const auto& [record, bytes] : acknowledged) EXPECT_EQ(bodyOf(*first, record), std::optional(bytes));

  // Killed, it lets the folder go at once: a new start on it serves everything it acknowledged.
  first->kill();
  auto after = startedOn(root / "data", firstMembers);
  ASSERT_TRUE(after);
  for (const auto& [record, bytes] : acknowledged) EXPECT_EQ(bodyOf(*after, record), std::optional(bytes));
  // And holds it as the first did (its start's clearing of the folder left the lock's file).
  ServiceProcess again(secondFolder);
  again.configMembers = secondMembers;
  EXPECT_FALSE(again.start()) << "a service serves beside the one that took the folder after the kill";
  EXPECT_EQ(again.exitStatus, std::optional(1));
}

// The lock's file is opened without following a link, as every file the service writes.
TEST(DataFolderLockFile, ALinkInItsPlaceIsRefusedAndWhatItNamesLeftAsItWas) {
  char pattern[] = "/tmp/tallowmere-lock-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  std::ofstream(root / "elsewhere") << "kept";
  std::filesystem::create_symlink(root / "elsewhere", root / DataFolderLock::fileName);
  auto taken = DataFolderLock::take(root);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().reason.find((root / DataFolderLock::fileName).string() + " cannot be opened: "), 0u)
      << taken.error().reason;
  std::ifstream kept(root / "elsewhere");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  std::filesystem::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, OneServicePerFolder,
    ::testing::Values(OneServiceCase{"SQLite", OneServiceStores::sqlite},
                      OneServiceCase{"PostgreSQLOneDataFolder", OneServiceStores::postgresOneFolder},
                      OneServiceCase{"PostgreSQLOneSharedFolderOfBodies", OneServiceStores::postgresSharedBodies}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
