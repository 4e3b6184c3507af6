// The SQLite store holds bodies on the disk only: once a commit has written one, every holder of
// its bytes (the rules' tables share them) reads them from its file, and bodies read at start are
// never loaded into memory; the bytes read back are the bytes given, across pieces too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"
#include "service/tests/SharedBytesProbe.hpp"

namespace tallowmere::service {
namespace {

base::Bytes sqliteBodiesText(const std::string& text) { return base::Bytes(text.begin(), text.end()); }

std::string sqliteBodiesRead(const SharedBytes& bytes, std::size_t from, std::size_t to) {
  const auto read = bytes.copy(from, to);
  return std::string(read.begin(), read.end());
}

class SQLiteStoreBodies : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-bodies-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::unique_ptr<SQLiteServiceStore> open() {
    auto store = SQLiteServiceStore::open(root / "data");
    EXPECT_TRUE(store) << (store ? "" : store.error().reason);
    return store ? std::move(*store) : nullptr;
  }
  std::filesystem::path root;
};

TEST_F(SQLiteStoreBodies, ACommittedBodyIsReadFromItsFileByEveryHolder) {
  // A recording's two parts, each a body of its own, and the object joined from them.
  const SharedBytes first(sqliteBodiesText("first part|"));
  const SharedBytes second(sqliteBodiesText("second part"));
  const auto whole = SharedBytes::joined({first, second});
  const SharedBytes heldByTheTables = whole;  // a copy elsewhere shares the same pieces
  auto store = open();
  ASSERT_TRUE(store->commit({{{stateRows::digestOf(first), first}}, {{"recordingParts", "u/1", "{}"}}, {}}));
  EXPECT_EQ(probeOf(first).bytesInMemory(), 0u);
  EXPECT_EQ(probeOf(whole).bytesInMemory(), second.size()) << "the piece not yet written stays in memory";
  ASSERT_TRUE(store->commit({{{stateRows::digestOf(whole), whole}}, {{"objects", "a/audio/1", "{}"}}, {}}));

  struct Case {
    const char* what;
    const SharedBytes& bytes;
    std::size_t from, to;
    const char* expected;
  };
  const Case cases[] = {
      {"the first part, from its own file", first, 0, 11, "first part|"},
      {"the whole, across both pieces", heldByTheTables, 0, 22, "first part|second part"},
      {"a range across the pieces' seam", heldByTheTables, 6, 17, "part|second"},
      {"a range within the second piece, from the whole's file", heldByTheTables, 11, 22, "second part"},
      {"the second part, now read from the whole's file", second, 0, 11, "second part"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(probeOf(c.bytes).bytesInMemory(), 0u) << c.what;
    EXPECT_EQ(sqliteBodiesRead(c.bytes, c.from, c.to), c.expected) << c.what;
  }
  EXPECT_EQ(heldByTheTables, SharedBytes(sqliteBodiesText("first part|second part")));
}

TEST_F(SQLiteStoreBodies, ABodyReadAtStartIsCheckedAndLeftOnTheDisk) {
  const SharedBytes body(base::Bytes(3 << 20, 7));
  const auto digest = stateRows::digestOf(body);
  ASSERT_TRUE(open()->commit({{{digest, body}}, {{"staged", "k", "{}"}}, {}}));
  auto read = open()->body(digest);
  ASSERT_TRUE(read) << read.error().reason;
  EXPECT_EQ(probeOf(*read).bytesInMemory(), 0u);
  EXPECT_EQ(read->size(), body.size());
  EXPECT_EQ(*read, SharedBytes(base::Bytes(3 << 20, 7)));
}

// A recording completed from parts the store holds names their bodies: nothing is hashed or
// written again, and the object reads back whole after a restart.
TEST_F(SQLiteStoreBodies, AnObjectJoinedFromKeptPartsNamesThePartsAndWritesNoBodyAgain) {
  const base::UUID account = base::UUID::random();
  const SharedBytes first(sqliteBodiesText("first part|"));
  const SharedBytes second(sqliteBodiesText("second part"));
  stateRows::Tables before;
  RulesPendingRecording recording;
  recording.accountID = account;
  recording.sizes = {11, 11};
  recording.parts = {{1, first}, {2, second}};
  before.data.pendingRecordings.emplace(base::UUID::random(), recording);
  auto store = open();
  const auto parts = stateRows::changes({}, before);
  ASSERT_EQ(parts.bodies.size(), 2u);
  ASSERT_TRUE(store->commit(parts));

  stateRows::Tables after;
  RulesStored stored;
  stored.row.objectID = account;
  stored.row.kind = SyncObjectKind::audio;
  stored.bytes = SharedBytes::joined({first, second});
  after.data.objects[account].emplace("audio/1", stored);
  const auto completed = stateRows::changes(before, after);
  std::set<std::string> named;
  for (const auto& body : completed.bodies) named.insert(body.digest);
  EXPECT_EQ(named, (std::set<std::string>{stateRows::digestOf(first), stateRows::digestOf(second)}))
      << "only the parts' bodies, already kept";
  // Bodies only: the spare files a write takes are made beside them on a thread of their own.
  const auto bodyFiles = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / "data" / "bodies"))
      if (!entry.path().filename().string().starts_with(".")) names.insert(entry.path().filename().string());
    return names;
  };
  const auto filesBefore = bodyFiles();
  ASSERT_TRUE(store->commit(completed));
  EXPECT_EQ(bodyFiles(), filesBefore);

  auto rows = open()->rows();
  ASSERT_TRUE(rows);
  std::vector<ServiceRow> objectRows;
  for (const auto& row : *rows)
    if (row.table == "objects") objectRows.push_back(row);
  auto reopened = open();
  auto loaded =
      stateRows::tables(objectRows, [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
        auto body = reopened->body(digest);
        if (!body) return std::unexpected(body.error().reason);
        return std::move(*body);
      });
  ASSERT_TRUE(loaded.damaged.empty()) << loaded.damaged.front().reason;
  const auto& back = loaded.tables.data.objects.at(account).at("audio/1").bytes;
  ASSERT_TRUE(back);
  EXPECT_EQ(sqliteBodiesRead(*back, 0, 22), "first part|second part");
  EXPECT_EQ(probeOf(*back).bytesInMemory(), 0u);
}

}  // namespace
}  // namespace tallowmere::service
