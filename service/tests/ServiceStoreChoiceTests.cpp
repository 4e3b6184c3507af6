// service.json's "database" chooses the store: SQLite in the data folder without it, PostgreSQL
// with it (its bodies in the database, or in "sharedBodies"), named in the log without a password.
#include <gtest/gtest.h>

#include "base/Files.hpp"
#include "service/Program/ServiceStoreChoice.hpp"
#include "service/tests/PostgresServer.hpp"

namespace tallowmere::service {
namespace {

// One service.json text and what reading it must give. With `refusal` null, both optionals are
// compared with the configuration read; with it set, only the error text is compared and the
// optionals are ignored.
struct StoreChoiceReading {
  const char* text;
  std::optional<std::string> database;
  std::optional<std::filesystem::path> sharedBodies;
  const char* refusal;  // none when it reads
};

TEST(ServiceStoreChoice, ReadsTheDatabaseAndTheSharedFolderOfBodies) {
  const StoreChoiceReading cases[] = {
      {"{}", std::nullopt, std::nullopt, nullptr},
      {R"({"database": "postgresql://svc@db.example.org/tallowmere"})", "postgresql://svc@db.example.org/tallowmere",
       std::nullopt, nullptr},
      {R"({"database": "host=/run/postgresql dbname=tallowmere", "sharedBodies": "/srv/bodies"})",
       "host=/run/postgresql dbname=tallowmere", "/srv/bodies", nullptr},
      {R"({"database": ""})", std::nullopt, std::nullopt, "database must be a text"},
      {R"({"database": 5432})", std::nullopt, std::nullopt, "database must be a text"},
      {R"({"sharedBodies": "/srv/bodies"})", std::nullopt, std::nullopt, "sharedBodies needs a database"},
      {R"({"database": "dbname=t", "sharedBodies": "bodies"})", std::nullopt, std::nullopt,
       "sharedBodies must be an absolute folder"},
  };
  for (const auto& c : cases) {
    const auto config = readServiceConfig(c.text);
    if (c.refusal) {
      // A text that reads despite its expected refusal is shown as "<reads>", so the case fails
      // with a message and `error()` is not asked of a result that holds a configuration.
      EXPECT_EQ(config ? std::string("<reads>") : config.error(), c.refusal) << c.text;
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below dereference `config`, which holds nothing
    // after a refusal.
    ASSERT_TRUE(config) << c.text << ": " << config.error();
    EXPECT_EQ(config->database, c.database) << c.text;
    EXPECT_EQ(config->sharedBodies, c.sharedBodies) << c.text;
  }
}

class ServiceStoreChoiceOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the six X's in place and `root` is then taken from
    // the same buffer.
    char pattern[] = "/tmp/tallowmere-choice-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(ServiceStoreChoiceOpening, OpensTheStoreTheConfigurationNamesAndSaysWhereWithoutThePassword) {
  ServiceConfig config;
  // Neither `database` nor `sharedBodies` is set, so this is the SQLite case. It also creates the
  // `data` folder, which the fixture does not make and the service.json below is written into.
  auto sqlite = openConfiguredStore(config, root / "data");
  ASSERT_TRUE(sqlite) << sqlite.error();
  EXPECT_EQ(sqlite->where,
            (root / "data" / "service.sqlite").string() + ", bodies in " + (root / "data" / "bodies").string());
  EXPECT_TRUE(std::filesystem::exists(root / "data" / "service.sqlite"));

  auto server = testing::PostgresServer::shared();
  ASSERT_TRUE(server) << server.error();
  (*server)->emptyDatabase();
  config.database = (*server)->passwordURL();
  config.sharedBodies = root / "shared";
  // The password makes service.json a file of secrets: one others may read stops the start.
  const auto file = root / "data" / "service.json";
  ASSERT_TRUE(base::files::writeAtomically(file, std::string_view("{}")));
  // Only the mode differs between the two opens: the same `config` is refused at 0644 and opens at
  // 0600. The file's own text stays "{}", so the store opened is the one `config` names.
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  auto readable = openConfiguredStore(config, root / "data");
  ASSERT_FALSE(readable);
  EXPECT_NE(readable.error().find("may be read by others"), std::string::npos) << readable.error();
  std::filesystem::permissions(file, std::filesystem::perms(0600));
  auto postgres = openConfiguredStore(config, root / "data");
  ASSERT_TRUE(postgres) << postgres.error();
  // The server's port is not fixed here, so the text is checked up to "port=" and again from "
  // dbname=" on.
  EXPECT_TRUE(postgres->where.starts_with("PostgreSQL (host=127.0.0.1 port=")) << postgres->where;
  EXPECT_TRUE(postgres->where.ends_with(" dbname=tallowmere user=tallowmere), bodies in " + (root / "shared").string()))
      << postgres->where;
  EXPECT_EQ(postgres->where.find(testing::PostgresServer::password), std::string::npos);
  // One row and no bodies or removals: the store opened must take a write, not merely be named.
  ASSERT_TRUE(postgres->store->commit({{}, {{"accounts", "a", "{}"}}, {}}));
  postgres->store.reset();

  // An unquoted value ends at the space, so "tail-of-it" stands as a word without "=", which libpq
  // cannot parse and quotes in its own message. It could be the rest of a password, so the error
  // returned must not repeat it. The file is still 0600, so its mode is not the cause.
  config.database = "host=127.0.0.1 password=Pw-83 tail-of-it";
  auto unread = openConfiguredStore(config, root / "data");
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error().find("tail-of-it"), std::string::npos) << unread.error();
}

}  // namespace
}  // namespace tallowmere::service
