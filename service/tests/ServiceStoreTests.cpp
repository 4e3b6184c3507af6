// The behaviour every store keeps, run against each store there is: SQLite in the data folder, and
// PostgreSQL (a real server the test program starts) with its bodies in the database or in a
// shared folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include "base/Files.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"
#include "service/tests/PostgresServer.hpp"

namespace tallowmere::service {
namespace {

using StoreOpened = StoreResult<std::unique_ptr<ServiceStore>>;

struct StoreMaker {
  const char* name;
  // Opens the store on the case's folder: the data folder of a SQLite store, the shared folder of
  // bodies of a PostgreSQL store that keeps them in one (ignored by one that keeps them in the
  // database).
  std::function<StoreOpened(const std::filesystem::path&)> open;
  // Where the bodies lie as files, for a case that reaches behind the store; none when they are
  // in the database.
  std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> bodiesIn;
  bool postgres = false;
};

std::ostream& operator<<(std::ostream& out, const StoreMaker& maker) { return out << maker.name; }

StoreOpened storeTestsOnPostgres(std::optional<std::filesystem::path> sharedBodies) {
  auto server = testing::PostgresServer::shared();
  if (!server) return std::unexpected(StoreFailure{server.error()});
  auto store = PostgresServiceStore::open({(*server)->socketConnection(), std::move(sharedBodies)});
  if (!store) return std::unexpected(store.error());
  return std::unique_ptr<ServiceStore>(std::move(*store));
}

const StoreMaker storeTestsSQLite{"SQLite",
                                  [](const std::filesystem::path& folder) -> StoreOpened {
                                    auto store = SQLiteServiceStore::open(folder);
                                    if (!store) return std::unexpected(store.error());
                                    return std::unique_ptr<ServiceStore>(std::move(*store));
                                  },
                                  [](const std::filesystem::path& folder) { return std::optional(folder / "bodies"); }};
const StoreMaker storeTestsPostgres{
    "PostgreSQL", [](const std::filesystem::path&) { return storeTestsOnPostgres(std::nullopt); },
    [](const std::filesystem::path&) -> std::optional<std::filesystem::path> { return std::nullopt; }, true};
const StoreMaker storeTestsPostgresSharedFolder{
    "PostgreSQLWithASharedFolder", [](const std::filesystem::path& folder) { return storeTestsOnPostgres(folder); },
    [](const std::filesystem::path& folder) { return std::optional(folder); }, true};

class ServiceStoreBehaviour : public ::testing::TestWithParam<StoreMaker> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-store-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    folder = root / "data";
    if (GetParam().postgres) {
      auto server = testing::PostgresServer::shared();
      ASSERT_TRUE(server) << server.error();
      (*server)->emptyDatabase();
    }
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::unique_ptr<ServiceStore> reopened() {
    auto store = GetParam().open(folder);
    EXPECT_TRUE(store.has_value()) << (store ? "" : store.error().reason);
    return store ? std::move(*store) : nullptr;
  }

  // Overwrites the bytes kept under the digest, behind the store's back.
  void tamper(const std::string& digest, const std::string& bytes) {
    if (auto bodies = GetParam().bodiesIn(folder)) {
      ASSERT_TRUE(base::files::writeAtomically(*bodies / digest, std::string_view(bytes)));
      return;
    }
    auto admin = PostgresConnection::open((*testing::PostgresServer::shared())->socketConnection(), "tallowmere-tests");
    ASSERT_TRUE(admin) << admin.error().message;
    auto changed = (*admin)->run("UPDATE service_bodies SET bytes = $2 WHERE digest = $1", {digest, bytes});
    ASSERT_TRUE(changed) << changed.error().message;
  }

  static ServiceBody bodyOf(const std::string& text) {
    SharedBytes bytes(base::Bytes(text.begin(), text.end()));
    return {stateRows::digestOf(bytes), bytes};
  }

  std::filesystem::path root;
  std::filesystem::path folder;
};

TEST_P(ServiceStoreBehaviour, KeepsCommittedRowsAcrossAReopenAndAppliesReplacementsAndRemovals) {
  {
    auto store = reopened();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(
        store->commit({{}, {{"accounts", "a@example.org", "{\"v\":1}"}, {"accounts", "b@example.org", "{}"}}, {}}));
    ASSERT_TRUE(store->commit({{}, {{"accounts", "a@example.org", "{\"v\":2}"}}, {{"accounts", "b@example.org"}}}));
    // Removing a row that is not there removes nothing.
    ASSERT_TRUE(store->commit({{}, {}, {{"accounts", "c@example.org"}}}));
  }
  auto store = reopened();
  ASSERT_NE(store, nullptr);
  auto rows = store->rows();
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<ServiceRow>{{"accounts", "a@example.org", "{\"v\":2}"}}));
}

// A key or value is kept as the bytes it is, whatever a client put in it, and rows are listed in
// the order of their bytes whichever store holds them.
TEST_P(ServiceStoreBehaviour, KeepsKeysAndValuesByteForByteAndListsThemInByteOrder) {
  const std::vector<ServiceRow> written = {
      {"accounts", "zoë@example.org", "{\"name\":\"Zoë\"}"},
      {"accounts", "Zed@example.org", "{}"},
      {"accounts", "ada@example.org", "{\"quote\":\"\\\"\",\"tab\":\"\\t\"}"},
      {"accounts", "not utf-8 \xff\xfe", "value \xc3\x28"},
      {"accounts", "'; DROP TABLE rows; --", "$1 ? %s"},
      {"Accounts", "upper-case table", ""},
  };
  {
    auto store = reopened();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->commit({{}, written, {}}));
  }
  auto store = reopened();
  ASSERT_NE(store, nullptr);
  auto rows = store->rows();
  ASSERT_TRUE(rows);
  auto sorted = written;
  std::sort(sorted.begin(), sorted.end(), [](const ServiceRow& x, const ServiceRow& y) {
    return std::tie(x.table, x.key) < std::tie(y.table, y.key);
  });
  EXPECT_EQ(*rows, sorted);
}

TEST_P(ServiceStoreBehaviour, KeepsBodiesByDigestAndRefusesOneThatNoLongerMatches) {
  const auto body = bodyOf("sealed object bytes");
  {
    auto store = reopened();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->commit({{body}, {{"staged", "uploads/1", "{}"}}, {}}));
  }
  auto store = reopened();
  ASSERT_NE(store, nullptr);
  auto read = store->body(body.digest);
  ASSERT_TRUE(read) << read.error().reason;
  EXPECT_EQ(read->copy(), body.bytes.copy());
  tamper(body.digest, "tampered");
  EXPECT_FALSE(store->body(body.digest));
  // A name that is not a digest never becomes a path or a lookup.
  EXPECT_FALSE(store->body("../service.sqlite"));
  EXPECT_FALSE(store->body(std::string(64, 'A')));
}

TEST_P(ServiceStoreBehaviour, KeepsBodiesOfEverySizeWholeAndABodyCommittedTwiceOnce) {
  std::string large(4 * 1024 * 1024 + 3, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 131) ^ (i >> 9));
  const std::vector<ServiceBody> bodies = {bodyOf(""), bodyOf(std::string(1, '\0')), bodyOf(large)};
  {
    auto store = reopened();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->commit({bodies, {{"staged", "all", "{}"}}, {}}));
    ASSERT_TRUE(store->commit({{bodies[2]}, {{"staged", "again", "{}"}}, {}}));
  }
  auto store = reopened();
  ASSERT_NE(store, nullptr);
  for (const auto& body : bodies) {
    auto read = store->body(body.digest);
    ASSERT_TRUE(read) << body.bytes.size() << " bytes: " << read.error().reason;
    EXPECT_TRUE(*read == body.bytes) << body.bytes.size() << " bytes";
  }
}

TEST_P(ServiceStoreBehaviour, RemovesOnlyTheBodiesNoRowNames) {
  const auto kept = bodyOf("kept");
  const auto dropped = bodyOf("dropped");
  auto store = reopened();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->commit({{kept, dropped}, {{"staged", "k", "{}"}}, {}}));
  const auto bodies = GetParam().bodiesIn(folder);
  if (bodies) {
    ASSERT_TRUE(base::files::writeAtomically(*bodies / ".left-by-a-killed-write", std::string_view("x")));
  }
  ASSERT_TRUE(store->keepOnlyBodies({kept.digest}));
  EXPECT_TRUE(store->body(kept.digest));
  EXPECT_FALSE(store->body(dropped.digest));
  if (bodies) {
    EXPECT_FALSE(std::filesystem::exists(*bodies / ".left-by-a-killed-write"));
  }
  // What is gone stays gone for the next start.
  store.reset();
  EXPECT_FALSE(reopened()->body(dropped.digest));
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceStoreBehaviour,
                         ::testing::Values(storeTestsSQLite, storeTestsPostgres, storeTestsPostgresSharedFolder),
                         [](const auto& info) { return std::string(info.param.name); });

// The stores that keep bodies as files keep that folder theirs alone.
class ServiceStoreBodyFolder : public ServiceStoreBehaviour {};

TEST_P(ServiceStoreBodyFolder, KeepsItsFolderPrivateAndRefusesALinkInPlaceOfIt) {
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  ASSERT_NE(reopened(), nullptr);
  struct stat facts {};
  ASSERT_EQ(::stat(folder.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0700u);

  const auto elsewhere = root / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  const auto linked = root / "linked";
  std::filesystem::create_directory_symlink(elsewhere, linked);
  EXPECT_FALSE(GetParam().open(linked));
  const auto bodies = *GetParam().bodiesIn(folder);
  std::filesystem::remove_all(bodies);
  std::filesystem::create_directory_symlink(elsewhere, bodies);
  EXPECT_FALSE(GetParam().open(folder));
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceStoreBodyFolder,
                         ::testing::Values(storeTestsSQLite, storeTestsPostgresSharedFolder),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service
