// The form of the rows a store holds is marked in the store, on each store (SQLite's user_version,
// PostgreSQL's table service_schema). A store without the mark, written while tokens were kept in
// clear, is migrated at start (the people signed in stay signed in) and marked; a store marked by
// a newer program is refused by name, and left as it was; a store of the form before small bodies
// were kept beside the rows is served with its bodies where they lie, and one whose small bodies
// lay under two indexes is brought to one.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/Base64.hpp"
#include "base/Digest.hpp"
#include "base/Files.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "service/Store/InlineBodies.hpp"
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

  // One object of these bytes through the service: its record, or none when a call failed.
  std::optional<base::UUID> store(const std::string& accessToken, const base::Bytes& bytes) {
    const auto record = base::UUID::random();
    const auto now = Wire::momentText(std::chrono::system_clock::now());
    auto& objects = service->client().objects();
    auto started = objects.startUpload(
        accessToken, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
    if (!started || !objects.putObject(bytes, started->url) || !objects.commitUpload(accessToken, started->uploadID))
      return std::nullopt;
    return record;
  }
  // The object's bytes as the service serves them.
  std::optional<base::Bytes> served(const std::string& accessToken, const base::UUID& record) {
    auto row = service->client().objects().object(accessToken, SyncObjectKind::details, record);
    if (!row || !row->downloadURL) return std::nullopt;
    auto body = service->client().objects().getObject(*row->downloadURL);
    return body ? *body : std::nullopt;
  }
  // An object of each size a store keeps apart: nothing, a small body in the database, and a file.
  std::map<base::UUID, base::Bytes> storeEachSize(const std::string& accessToken) {
    std::map<base::UUID, base::Bytes> written;
    for (const std::size_t size : {std::size_t(0), std::size_t(4096), InlineBodies::largest + 1}) {
      base::Bytes bytes(size);
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + size);
      auto record = store(accessToken, bytes);
      EXPECT_TRUE(record) << size;
      if (record) written.emplace(*record, std::move(bytes));
    }
    return written;
  }
  // The SQLite database's indexes of its table of bodies, by name.
  std::set<std::string> bodiesIndexes() {
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), true);
    std::set<std::string> names;
    EXPECT_TRUE(database &&
                (*database)->each("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = "
                                  "'bodies'",
                                  {}, [&](const SQLiteRow& row) { names.emplace(row[0].text().value_or("")); }));
    return names;
  }
  // The small bodies SQLite's table holds; none when it cannot be read.
  std::optional<std::int64_t> inlineBodyCount() {
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), true);
    if (!database) return std::nullopt;
    auto kept = (*database)->scalar("SELECT count(*) FROM bodies");
    if (!kept || !*kept) return std::nullopt;
    return (*kept)->integer();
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

// A store of the form before small bodies were kept beside the rows (SQLite: every body a file, no
// table of bodies) is upgraded by a start that moves nothing: each body is served from where it
// lies, byte for byte, and the bodies written from then on go where their size puts them.
TEST_P(StoreSchema, AStoreWhoseBodiesAreAllFilesIsUpgradedInPlaceAndServedByteForByte) {
  ASSERT_TRUE(service->start()) << service->failure;
  auto session = service->signUp("ada@example.org", base::bytesOf("first secret"), schemaLaptop, base::UUID::random());
  ASSERT_TRUE(session);
  const auto written = storeEachSize(session->accessToken);
  ASSERT_EQ(written.size(), 3u);
  ASSERT_EQ(service->stop(), 0);

  // The store as the program before kept it: each small body moved out into its file, the table gone.
  std::set<std::string> movedOut;
  if (!GetParam().postgres) {
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), false);
    ASSERT_TRUE(database);
    std::vector<std::pair<std::string, base::Bytes>> bodies;
    ASSERT_TRUE((*database)->each("SELECT digest, bytes FROM bodies", {}, [&](const SQLiteRow& row) {
      const auto bytes = row[1].blob().value_or(std::span<const std::uint8_t>());
      bodies.emplace_back(std::string(row[0].text().value_or("")), base::Bytes(bytes.begin(), bytes.end()));
    }));
    ASSERT_EQ(bodies.size(), 2u) << "the empty body and the small one";
    for (const auto& [digest, bytes] : bodies) {
      ASSERT_TRUE(base::files::writeAtomically(root / "data" / "bodies" / digest, base::ByteView(bytes)));
      movedOut.insert(digest);
    }
    ASSERT_TRUE((*database)->execute("DROP TABLE bodies"));
  }
  setMark(2);

  ASSERT_TRUE(service->start()) << service->failure << "\n" << service->printed();
  for (const auto& [record, bytes] : written)
    EXPECT_EQ(served(session->accessToken, record), std::optional(bytes)) << bytes.size();
  const base::Bytes later(300, 0x5a);
  const auto laterRecord = store(session->accessToken, later);
  ASSERT_TRUE(laterRecord);
  ASSERT_EQ(service->stop(), 0);
  EXPECT_EQ(mark(), storeSchema::current);
  if (!GetParam().postgres) {
    for (const auto& digest : movedOut)
      EXPECT_TRUE(std::filesystem::exists(root / "data" / "bodies" / digest)) << "an older body left its file";
    EXPECT_EQ(inlineBodyCount(), std::optional<std::int64_t>(1)) << "only the body written after the upgrade";
  }
  ASSERT_TRUE(service->start()) << service->failure;
  for (const auto& [record, bytes] : written)
    EXPECT_EQ(served(session->accessToken, record), std::optional(bytes)) << bytes.size();
  EXPECT_EQ(served(session->accessToken, *laterRecord), std::optional(later));
}

// A store of the form whose small bodies lay under two indexes (the digest's own, and digest with
// size for a start to read) is brought to one index of digest and size as it opens, so that each
// body written costs a page of one index: every body it kept is served byte for byte, the rows are
// untouched, and the store is marked current. On PostgreSQL, whose bodies never had that table,
// the start only marks it.
TEST_P(StoreSchema, AStoreWithTwoIndexesOfBodiesIsMigratedToOneAndServedByteForByte) {
  ASSERT_TRUE(service->start()) << service->failure;
  auto session = service->signUp("ada@example.org", base::bytesOf("first secret"), schemaLaptop, base::UUID::random());
  ASSERT_TRUE(session);
  const auto written = storeEachSize(session->accessToken);
  ASSERT_EQ(written.size(), 3u);
  ASSERT_EQ(service->stop(), 0);
  const auto rows = rowCount();

  // The table of bodies as the program before made it, holding the same bodies.
  if (!GetParam().postgres) {
    auto database = SQLiteConnection::open((root / "data" / "service.sqlite").string(), false);
    ASSERT_TRUE(database);
    for (const char* step :
         {"ALTER TABLE bodies RENAME TO bodiesNow", "DROP INDEX IF EXISTS bodySizes",
          "CREATE TABLE bodies (digest TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL, bytes BLOB NOT NULL)",
          "CREATE INDEX bodySizes ON bodies (digest, size)",
          "INSERT INTO bodies (digest, size, bytes) SELECT digest, size, bytes FROM bodiesNow", "DROP TABLE bodiesNow"})
      ASSERT_TRUE((*database)->execute(step)) << step;
    ASSERT_EQ(bodiesIndexes(), (std::set<std::string>{"bodySizes", "sqlite_autoindex_bodies_1"}));
  }
  setMark(3);

  ASSERT_TRUE(service->start()) << service->failure << "\n" << service->printed();
  for (const auto& [record, bytes] : written)
    EXPECT_EQ(served(session->accessToken, record), std::optional(bytes)) << bytes.size();
  const base::Bytes later(300, 0x6b);
  const auto laterRecord = store(session->accessToken, later);
  ASSERT_TRUE(laterRecord);
  ASSERT_EQ(service->stop(), 0);
  EXPECT_EQ(mark(), storeSchema::current);
  EXPECT_GT(rowCount(), rows) << "the rows kept before are kept, the later object's beside them";
  if (!GetParam().postgres) {
    EXPECT_EQ(bodiesIndexes(), (std::set<std::string>{"sqlite_autoindex_bodies_1"}));
    EXPECT_EQ(inlineBodyCount(), std::optional<std::int64_t>(3)) << "the empty body, the small one, the later one";
  }
  // Marked, the next start serves the same.
  ASSERT_TRUE(service->start()) << service->failure;
  for (const auto& [record, bytes] : written)
    EXPECT_EQ(served(session->accessToken, record), std::optional(bytes)) << bytes.size();
  EXPECT_EQ(served(session->accessToken, *laterRecord), std::optional(later));
}

INSTANTIATE_TEST_SUITE_P(OnEachStore, StoreSchema,
                         ::testing::Values(SchemaStore{"SQLite", false}, SchemaStore{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service::testing
