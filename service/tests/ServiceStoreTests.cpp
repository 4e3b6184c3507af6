// The behaviour every store keeps, run against each store there is (SQLite today).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "base/Files.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {
namespace {

struct StoreMaker {
  const char* name;
  std::function<StoreResult<std::unique_ptr<ServiceStore>>(const std::filesystem::path&)> open;
};

std::ostream& operator<<(std::ostream& out, const StoreMaker& maker) { return out << maker.name; }

class ServiceStoreBehaviour : public ::testing::TestWithParam<StoreMaker> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-store-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    folder = root / "data";
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::unique_ptr<ServiceStore> reopened() {
    auto store = GetParam().open(folder);
    EXPECT_TRUE(store.has_value()) << (store ? "" : store.error().reason);
    return store ? std::move(*store) : nullptr;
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
    ASSERT_TRUE(store->commit({{}, {{"accounts", "a@example.org", "{\"v\":1}"}, {"accounts", "b@example.org", "{}"}}, {}}));
    ASSERT_TRUE(store->commit({{}, {{"accounts", "a@example.org", "{\"v\":2}"}}, {{"accounts", "b@example.org"}}}));
  }
  auto rows = reopened()->rows();
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<ServiceRow>{{"accounts", "a@example.org", "{\"v\":2}"}}));
}

TEST_P(ServiceStoreBehaviour, KeepsBodiesByDigestAndRefusesOneThatNoLongerMatches) {
  const auto body = bodyOf("sealed object bytes");
  {
    auto store = reopened();
    ASSERT_TRUE(store->commit({{body}, {{"staged", "uploads/1", "{}"}}, {}}));
  }
  auto store = reopened();
  auto read = store->body(body.digest);
  ASSERT_TRUE(read) << read.error().reason;
  EXPECT_EQ(read->copy(), body.bytes.copy());
  ASSERT_TRUE(base::files::writeAtomically(folder / "bodies" / body.digest, std::string_view("tampered")));
  EXPECT_FALSE(store->body(body.digest));
  // A name that is not a digest never becomes a path.
  EXPECT_FALSE(store->body("../service.sqlite"));
}

TEST_P(ServiceStoreBehaviour, RemovesOnlyTheBodiesNoRowNames) {
  const auto kept = bodyOf("kept");
  const auto dropped = bodyOf("dropped");
  auto store = reopened();
  ASSERT_TRUE(store->commit({{kept, dropped}, {{"staged", "k", "{}"}}, {}}));
  ASSERT_TRUE(base::files::writeAtomically(folder / "bodies" / ".left-by-a-killed-write", std::string_view("x")));
  ASSERT_TRUE(store->keepOnlyBodies({kept.digest}));
  EXPECT_TRUE(store->body(kept.digest));
  EXPECT_FALSE(store->body(dropped.digest));
  EXPECT_FALSE(std::filesystem::exists(folder / "bodies" / ".left-by-a-killed-write"));
}

TEST_P(ServiceStoreBehaviour, KeepsItsFolderPrivateAndRefusesALinkInPlaceOfIt) {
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
  std::filesystem::remove_all(folder / "bodies");
  std::filesystem::create_directory_symlink(elsewhere, folder / "bodies");
  EXPECT_FALSE(GetParam().open(folder));
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceStoreBehaviour,
                         ::testing::Values(StoreMaker{"SQLite", [](const std::filesystem::path& folder)
                                                                    -> StoreResult<std::unique_ptr<ServiceStore>> {
                           auto store = SQLiteServiceStore::open(folder);
                           if (!store) return std::unexpected(store.error());
                           return std::unique_ptr<ServiceStore>(std::move(*store));
                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::service
