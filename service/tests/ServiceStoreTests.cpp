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
#include "core/SQLite/SQLiteConnection.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/SharedBytesProbe.hpp"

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

  // Overwrites the bytes kept under the digest, behind the store's back: where the SQLite store
  // keeps a small body, its row in the database; a file otherwise.
  void tamper(const std::string& digest, const std::string& bytes) {
    if (!GetParam().postgres) {
      auto database = SQLiteConnection::open((folder / "service.sqlite").string(), false);
      ASSERT_TRUE(database);
      ASSERT_TRUE((*database)->run("UPDATE bodies SET bytes = ? WHERE digest = ?",
                                   {base::Bytes(bytes.begin(), bytes.end()), digest}));
      if ((*database)->changes() == 1) return;
    }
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

// Bytes a commit kept are let go by every holder (the tables share them) and read back from the
// store whenever asked for, any stretch of them: within a piece, across two pieces of a recording,
// across the windows a read is made of, to the last byte.
TEST_P(ServiceStoreBehaviour, ACommittedBodyLeavesMemoryAndEveryStretchReadsBackFromTheStore) {
  const auto patterned = [](std::size_t size, int seed) {
    base::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 11));
    return bytes;
  };
  // Longer than a window of a read from the database (1 MiB), and not a whole number of them.
  const auto firstBytes = patterned((3 << 19) + 5, 1);
  const auto secondBytes = patterned((1 << 20) + 7, 2);
  const SharedBytes first(firstBytes), second(secondBytes);
  const auto whole = SharedBytes::joined({first, second});
  const SharedBytes heldByTheTables = whole;
  base::Bytes expected = firstBytes;
  expected.insert(expected.end(), secondBytes.begin(), secondBytes.end());
  auto store = reopened();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->commit({{{stateRows::digestOf(first), first}}, {{"recordingParts", "u/1", "{}"}}, {}}));
  EXPECT_EQ(probeOf(whole).bytesInMemory(), second.size()) << "the piece not yet committed stays in memory";
  ASSERT_TRUE(store->commit({{{stateRows::digestOf(second), second}}, {{"recordingParts", "u/2", "{}"}}, {}}));

  struct Case {
    const char* what;
    std::size_t from, to;
  };
  const std::size_t seam = first.size(), end = expected.size();
  const Case cases[] = {
      {"the whole, across both pieces", 0, end},
      {"the first byte", 0, 1},
      {"across the first window's end", (1 << 20) - 3, (1 << 20) + 3},
      {"across the pieces' seam", seam - 10, seam + 10},
      {"the second piece whole", seam, end},
      {"the last byte", end - 1, end},
  };
  for (const auto& c : cases) {
    const auto read = heldByTheTables.copy(c.from, c.to);
    EXPECT_TRUE(read == base::Bytes(expected.begin() + std::ptrdiff_t(c.from), expected.begin() + std::ptrdiff_t(c.to)))
        << c.what;
  }
  EXPECT_EQ(probeOf(heldByTheTables).bytesInMemory(), 0u) << "read from the store, never held again";
}

// A start finds each body by its size alone and reads none of it: bytes changed behind the store
// (of the same size) are found as kept, and refused at their first read, never served; the
// store's checked read (the check command's) refuses them too.
TEST_P(ServiceStoreBehaviour, AKeptBodyIsFoundByItsSizeAndCheckedAtItsFirstRead) {
  const auto body = bodyOf("the sealed bytes of an object");
  ASSERT_TRUE(reopened()->commit({{body}, {{"staged", "k", "{}"}}, {}}));
  tamper(body.digest, "the sealed bytes of an 0bject");
  auto store = reopened();
  ASSERT_NE(store, nullptr);
  auto found = store->keptBody(body.digest);
  ASSERT_TRUE(found) << found.error().reason;
  EXPECT_EQ(found->size(), body.bytes.size());
  const auto failedBefore = SharedBytes::failedReadsOnThisThread().count;
  EXPECT_TRUE(found->copy(0, found->size()).empty()) << "never the wrong bytes";
  EXPECT_EQ(SharedBytes::failedReadsOnThisThread().count, failedBefore + 1);
  EXPECT_NE(SharedBytes::failedReadsOnThisThread().lastFile.find(body.digest), std::string::npos);
  EXPECT_FALSE(store->body(body.digest));
  // Mended, the same holder reads it: a refusal is not remembered as a verdict.
  tamper(body.digest, "the sealed bytes of an object");
  EXPECT_TRUE(found->copy() == body.bytes.copy());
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
