// The form of the rows a store holds is marked in the store, on each store (SQLite's user_version,
// PostgreSQL's table service_schema). A store without the mark, written while tokens were kept in
// clear, is migrated at start (the people signed in stay signed in) and marked; a store marked by
// a newer program is refused by name, and left as it was.
#include <gtest/gtest.h>

#include "base/Base64.hpp"
#include "base/Digest.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StoreSchema.hpp"
#include "service/tests/ServiceOnEachStore.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice schemaLaptop{*base::UUID::fromText("41111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                 std::nullopt, "Framework 13"};

using SchemaStore = ServiceStoreKind;

class StoreSchema : public ::testing::TestWithParam<SchemaStore> {
 protected:
  void SetUp() override {
    service = std::make_unique<ServiceProcess>(root / "data");
    if (GetParam().postgres) {
      auto database = serveOnEmptiedDatabase(*service);
      ASSERT_TRUE(database) << database.error();
      connection = *database;
    }
  }
  void TearDown() override { service.reset(); }

  std::unique_ptr<ServiceStore> openStore() {
    if (GetParam().postgres) {
      auto store = PostgresServiceStore::open({connection, std::nullopt});
      EXPECT_TRUE(store) << store.error().reason;
      return store ? std::move(*store) : nullptr;
    }
    auto store = SQLiteServiceStore::open(root / "data");
    EXPECT_TRUE(store) << store.error().reason;
    return store ? std::move(*store) : nullptr;
  }

  // The mark as it lies in the store, read beside the service (0: none).
  int mark() {
    if (GetParam().postgres) {
      auto admin = PostgresConnection::open(connection, "tallowmere-tests");
      EXPECT_TRUE(admin);
      auto read = (*admin)->run("SELECT version::text FROM service_schema");
      EXPECT_TRUE(read);
      return read && read->count() == 1 ? std::stoi(std::string(read->at(0, 0))) : 0;
    }
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), true);
    EXPECT_TRUE(database);
    auto version = (*database)->scalar("PRAGMA user_version");
    return version && *version ? static_cast<int>((*version)->integer().value_or(-1)) : -1;
  }
  void setMark(int version) {
    if (GetParam().postgres) {
      auto admin = PostgresConnection::open(connection, "tallowmere-tests");
      ASSERT_TRUE(admin);
      const auto update = "UPDATE service_schema SET version = " + std::to_string(version);
      ASSERT_TRUE((*admin)->run(update.c_str()));
      return;
    }
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), false);
    ASSERT_TRUE(database);
    ASSERT_TRUE((*database)->setUserVersion(version));
  }
  std::size_t rowCount() {
    if (GetParam().postgres) {
      auto admin = PostgresConnection::open(connection, "tallowmere-tests");
      auto read = (*admin)->run("SELECT count(*)::text FROM service_rows");
      return read && read->count() == 1 ? std::stoul(std::string(read->at(0, 0))) : 0;
    }
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), true);
    auto count = (*database)->scalar("SELECT count(*) FROM rows");
    return count && *count ? static_cast<std::size_t>((*count)->integer().value_or(0)) : 0;
  }

  testsupport::TemporaryFolder folder{"tallowmere-schema"};
  const std::filesystem::path root = folder.path();
  std::string connection;
  std::unique_ptr<ServiceProcess> service;
};

TEST_P(StoreSchema, AStoreWithoutTheMarkIsMigratedAndMarkedItsPeopleStillSignedIn) {
  // A session kept under its access token in clear, as a store of the first form holds it.
  const std::string access = "schemaAccessToken-kept-in-clear-0123456789a";
  const std::string account = "0B0B0B0B-1111-4000-8000-000000000001";
  const std::string device = "41111111-2222-4333-8444-555555555555";
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto at = [&](std::chrono::seconds ahead) {
    return std::to_string(std::chrono::duration_cast<std::chrono::system_clock::duration>(now + ahead).count());
  };
  const std::string signInHash = base::base64::encode(*base::digest::sha256(base::bytesOf("a secret")));
  {
    auto store = openStore();
    ASSERT_TRUE(store);
    const std::vector<ServiceRow> rows{
        {"accounts", "ada@example.org",
         R"({"id":")" + account + R"(","email":"ada@example.org","salt":"c2FsdA==","signInHash":")" + signInHash +
             R"(","createdAt":)" + at({}) + "}"},
        {"devices", device, R"({"accountID":")" + account + R"(","kind":"linux","localUserID":null,"installID":null})"},
        {"sessions", access,
         R"({"accountID":")" + account + R"(","deviceID":")" + device +
             R"(","refreshToken":"schemaRefresh-in-clear",)" + R"("createdAt":)" + at({}) + R"(,"accessExpiresAt":)" +
             at(std::chrono::seconds(900)) + R"(,"locked":false,"signedInAt":)" + at({}) + "}"},
    };
    ASSERT_TRUE(store->commit({{}, rows, {}}));
  }
  EXPECT_EQ(mark(), 0);

  ASSERT_TRUE(service->start()) << service->failure << "\n" << service->printed();
  EXPECT_TRUE(service->client().account().keys(access)) << "signed in across the migration";
  ASSERT_EQ(service->stop(), 0);
  EXPECT_EQ(mark(), storeSchema::current);
  {
    auto store = openStore();
    ASSERT_TRUE(store);
    auto rows = store->rows();
    ASSERT_TRUE(rows);
    for (const auto& row : *rows) EXPECT_NE(row.key, access) << "the token is still a key in clear";
  }
  // Marked, the next start serves the same.
  ASSERT_TRUE(service->start()) << service->failure;
  EXPECT_TRUE(service->client().account().keys(access));
}

TEST_P(StoreSchema, AStoreMarkedNewerIsRefusedByNameAndLeftAsItWas) {
  ASSERT_TRUE(service->start()) << service->failure;
  ASSERT_TRUE(service->signUp("ada@example.org", base::bytesOf("first secret"), schemaLaptop, base::UUID::random()));
  ASSERT_EQ(service->stop(), 0);
  EXPECT_EQ(mark(), storeSchema::current);
  const auto rows = rowCount();
  ASSERT_GT(rows, 0u);

  setMark(storeSchema::current + 1);
  EXPECT_FALSE(service->start()) << "a store of a newer form was served";
  service->kill();  // reaps the program that ended
  EXPECT_EQ(service->exitStatus, std::optional(1));
  const std::string where =
      GetParam().postgres ? "PostgreSQL database \"tallowmere\"" : (root / "data" / "service.sqlite").string();
  EXPECT_NE(service->printed().find("the store at " + where + " was written by a newer tallowmere-service (schema " +
                                    std::to_string(storeSchema::current + 1) + ", this one reads up to " +
                                    std::to_string(storeSchema::current) + ")"),
            std::string::npos)
      << service->printed();
  EXPECT_EQ(mark(), storeSchema::current + 1);
  EXPECT_EQ(rowCount(), rows);
}

INSTANTIATE_TEST_SUITE_P(OnEachStore, StoreSchema,
                         ::testing::Values(SchemaStore{"SQLite", false}, SchemaStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
