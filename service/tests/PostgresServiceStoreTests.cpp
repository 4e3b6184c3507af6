// What the PostgreSQL store does beyond the behaviour every store keeps: one service to a database,
// a connection the server ended made again, a refused change leaving nothing behind, a change's
// rows sent together landing as one after another would, a large body never sent twice, and a
// connection's password never in what it says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/StateRows.hpp"
#include "service/tests/PostgresExchangeCounter.hpp"
#include "service/tests/PostgresServer.hpp"

namespace tallowmere::service {
namespace {

using testing::PostgresExchangeCounter;
using testing::PostgresServer;

class PostgresStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto shared = PostgresServer::shared();
    ASSERT_TRUE(shared) << shared.error();
    server = *shared;
    server->emptyDatabase();
  }

  StoreResult<std::unique_ptr<PostgresServiceStore>> open(
      std::chrono::milliseconds holdWait = std::chrono::minutes(2)) const {
    return PostgresServiceStore::open({server->socketConnection(), std::nullopt, holdWait});
  }

  void adminRun(const char* sql) const {
    auto admin = PostgresConnection::open(server->socketConnection(), "tallowmere-tests");
    ASSERT_TRUE(admin) << admin.error().message;
    auto ran = (*admin)->run(sql);
    ASSERT_TRUE(ran) << ran.error().message;
  }

  PostgresServer* server = nullptr;
};

TEST_F(PostgresStore, ASecondServiceWaitsForTheDatabaseAndGivesUpWhileTheFirstHoldsIt) {
  auto first = open();
  ASSERT_TRUE(first) << first.error().reason;
  auto second = open(std::chrono::milliseconds(300));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().reason, "another tallowmere-service keeps its rows in this database");

  // One that waits long enough opens once the first lets go, whenever that is.
  StoreResult<std::unique_ptr<PostgresServiceStore>> third = std::unexpected(StoreFailure{"not opened"});
  std::thread opening([&] { third = open(); });
  first->reset();
  opening.join();
  ASSERT_TRUE(third) << third.error().reason;
}

TEST_F(PostgresStore, AConnectionTheServerEndedIsMadeAgainAndTheChangeLandsWithTheHoldRetaken) {
  auto store = open();
  ASSERT_TRUE(store) << store.error().reason;
  ASSERT_TRUE((*store)->commit({{}, {{"accounts", "a", "1"}}, {}}));
  server->endServiceConnections();
  auto committed = (*store)->commit({{}, {{"accounts", "b", "2"}}, {}});
  ASSERT_TRUE(committed) << committed.error().reason;
  auto rows = (*store)->rows();
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<ServiceRow>{{"accounts", "a", "1"}, {"accounts", "b", "2"}}));
  EXPECT_FALSE(open(std::chrono::milliseconds(300)));
}

TEST_F(PostgresStore, AChangeTheServerRefusesLeavesNothingAndTheNextOneLands) {
  auto store = open();
  ASSERT_TRUE(store) << store.error().reason;
  adminRun("ALTER TABLE service_rows ADD CONSTRAINT refused_key CHECK (key <> 'refused'::bytea)");
  auto refused =
      (*store)->commit({{}, {{"sessions", "kept", "token-kept"}, {"sessions", "refused", "token-7f3e"}}, {}});
  ASSERT_FALSE(refused);
  // The server's detail quotes the row; the store's reason does not.
  EXPECT_EQ(refused.error().reason.find("token-7f3e"), std::string::npos) << refused.error().reason;
  EXPECT_NE(refused.error().reason.find("23514"), std::string::npos) << refused.error().reason;
  auto rows = (*store)->rows();
  ASSERT_TRUE(rows) << rows.error().reason;
  EXPECT_TRUE(rows->empty());
  ASSERT_TRUE((*store)->commit({{}, {{"sessions", "kept", "token-kept"}}, {}}));
  rows = (*store)->rows();
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<ServiceRow>{{"sessions", "kept", "token-kept"}}));
}

// A change's rows go to the server together, each table's rows in one statement: what lands is
// what each row written and then each removed, one after another, would have left.
struct PostgresLandedChange {
  const char* what;
  std::vector<ServiceRow> before;
  ServiceChange change;
  std::vector<ServiceRow> after;
};

TEST_F(PostgresStore, AChangeLandsAsItsRowsOneAfterAnotherWould) {
  std::vector<ServiceRow> many;
  for (int i = 0; i < 1000; ++i) many.push_back({"objects", "o" + std::to_string(1000 + i), std::to_string(i)});
  std::vector<ServiceRowPlace> allOfThem;
  for (const auto& row : many) allOfThem.push_back({row.table, row.key});
  const PostgresLandedChange cases[] = {
      {"a place written twice keeps its last value",
       {},
       {{}, {{"sessions", "s", "first"}, {"accounts", "a", "1"}, {"sessions", "s", "last"}}, {}},
       {{"accounts", "a", "1"}, {"sessions", "s", "last"}}},
      {"a row written and removed in one change is gone",
       {{"sessions", "s", "old"}},
       {{}, {{"sessions", "s", "new"}, {"sessions", "t", "kept"}}, {{"sessions", "s"}}},
       {{"sessions", "t", "kept"}}},
      {"a removal of a row never written removes nothing else",
       {{"sessions", "s", "kept"}},
       {{}, {}, {{"sessions", "missing"}, {"accounts", "s"}}},
       {{"sessions", "s", "kept"}}},
      {"an empty value and a key of any bytes",
       {},
       {{}, {{"staged", std::string("k\0\xff", 3), ""}}, {}},
       {{"staged", std::string("k\0\xff", 3), ""}}},
      {"a thousand rows replaced",
       many,
       {{}, {{"objects", "o1500", "new"}}, {}},
       [&] {
         auto replaced = many;
         replaced[500].value = "new";
         return replaced;
       }()},
      {"a thousand rows removed", many, {{}, {}, allOfThem}, {}},
  };
  for (const auto& c : cases) {
    server->emptyDatabase();
    auto store = open();
    ASSERT_TRUE(store) << store.error().reason;
    if (!c.before.empty()) {
      ASSERT_TRUE((*store)->commit({{}, c.before, {}})) << c.what;
    }
    auto committed = (*store)->commit(c.change);
    ASSERT_TRUE(committed) << c.what << ": " << committed.error().reason;
    auto rows = (*store)->rows();
    ASSERT_TRUE(rows) << c.what;
    auto expected = c.after;
    std::ranges::sort(expected, {}, [](const ServiceRow& row) { return std::pair(row.table, row.key); });
    EXPECT_EQ(*rows, expected) << c.what;
  }
}

// A body sent again under a digest the database holds (the same bytes put twice): a small one goes
// with its rows, costing less than asking about it first; a large one is asked about and not sent.
struct PostgresBodySentAgain {
  const char* what;
  std::size_t size;
  bool sentAgain;
};

TEST_F(PostgresStore, ALargeBodyTheDatabaseHoldsIsNeverSentAgain) {
  const PostgresBodySentAgain cases[] = {
      {"4 KiB", 4096, true},
      {"one window", PostgresBodies::window, true},
      {"past a window", PostgresBodies::window + 1, false},
      {"3 MiB", 3 << 20, false},
  };
  const auto folder = std::filesystem::temp_directory_path() / ("tallowmere-sent-again-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const auto& c : cases) {
    server->emptyDatabase();
    PostgresExchangeCounter counter(folder, server->socketConnection());
    auto store = PostgresServiceStore::open({counter.connection(), std::nullopt});
    ASSERT_TRUE(store) << store.error().reason;
    base::Bytes bytes(c.size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 9));
    const auto digest = stateRows::digestOf(SharedBytes(bytes));
    ASSERT_TRUE((*store)->commit({{{digest, SharedBytes(bytes)}}, {{"staged", "first", digest}}, {}})) << c.what;
    // New bytes in memory, equal to those kept.
    const auto before = counter.bytesSent();
    ASSERT_TRUE((*store)->commit({{{digest, SharedBytes(bytes)}}, {{"staged", "again", digest}}, {}})) << c.what;
    EXPECT_EQ(counter.bytesSent() - before > c.size, c.sentAgain) << c.what << ": " << counter.bytesSent() - before;
    auto read = (*store)->body(digest);
    ASSERT_TRUE(read) << c.what << ": " << read.error().reason;
    EXPECT_TRUE(read->copy() == bytes) << c.what;
  }
  std::filesystem::remove_all(folder);
}

// A table of bodies made before they were stored out of line (compressed where they compress) is
// changed to store them so at the next start, and what it held reads as it did, any stretch of it.
TEST_F(PostgresStore, AnOlderTableOfBodiesIsStoredOutOfLineAndItsBodiesReadAsBefore) {
  adminRun("CREATE TABLE service_bodies (digest text PRIMARY KEY, bytes bytea NOT NULL)");
  // Three windows of bytes that compress well, as the server keeps them by default.
  base::Bytes repeated(3 << 20);
  for (std::size_t i = 0; i < repeated.size(); ++i) repeated[i] = static_cast<std::uint8_t>(i % 251);
  const SharedBytes body(repeated);
  const auto digest = stateRows::digestOf(body);
  {
    auto admin = PostgresConnection::open(server->socketConnection(), "tallowmere-tests");
    ASSERT_TRUE(admin);
    const std::string_view bytes(reinterpret_cast<const char*>(repeated.data()), repeated.size());
    ASSERT_TRUE((*admin)->run("INSERT INTO service_bodies (digest, bytes) VALUES ($1, $2)", {digest, bytes}));
  }
  auto store = open();
  ASSERT_TRUE(store) << store.error().reason;
  auto admin = PostgresConnection::open(server->socketConnection(), "tallowmere-tests");
  ASSERT_TRUE(admin);
  auto storage = (*admin)->run(
      "SELECT attstorage::text FROM pg_attribute WHERE attrelid = 'service_bodies'::regclass AND attname = 'bytes'");
  ASSERT_TRUE(storage && storage->count() == 1);
  EXPECT_EQ(storage->at(0, 0), "e") << "uncompressed and out of line";
  auto kept = (*store)->keptBody(digest);
  ASSERT_TRUE(kept) << kept.error().reason;
  for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{0, repeated.size()},
                                 {(1 << 20) - 5, (2 << 20) + 5},
                                 {repeated.size() - 1, repeated.size()}})
    EXPECT_TRUE(kept->copy(from, to) ==
                base::Bytes(repeated.begin() + std::ptrdiff_t(from), repeated.begin() + std::ptrdiff_t(to)))
        << from << " to " << to;
}

struct PostgresDescribed {
  const char* connection;
  const char* shown;  // none: it does not read
  const char* secret;
};

TEST(PostgresConnectionWords, NameTheDatabaseWithoutThePassword) {
  const PostgresDescribed cases[] = {
      {"postgresql://ada:s3cr3t-Pw@db.example.org:5433/tallowmere?sslmode=verify-full",
       "host=db.example.org port=5433 dbname=tallowmere user=ada sslmode=verify-full", "s3cr3t-Pw"},
      {"postgresql://ada:s3cr%33t@db.example.org/tallowmere", "host=db.example.org dbname=tallowmere user=ada", "s3cr"},
      {"host=db.example.org dbname=tallowmere user=ada password='s3cr3t Pw'",
       "host=db.example.org dbname=tallowmere user=ada", "s3cr3t"},
      {"dbname=tallowmere", "dbname=tallowmere", ""},
      {"", "libpq's defaults", ""},
      // Any piece of a string that does not read may be the password.
      {"host=db.example.org password=s3cr3t Pw-tail", nullptr, "Pw-tail"},
      {"postgresql://ada:s3cr3t@[db.example.org/tallowmere", nullptr, "s3cr3t"},
  };
  for (const auto& c : cases) {
    const auto described = describePostgresConnection(c.connection);
    const std::string said = described ? *described : described.error();
    if (c.shown) {
      EXPECT_EQ(described.value_or("<does not read>"), c.shown) << c.connection;
    } else {
      EXPECT_FALSE(described) << c.connection;
    }
    if (*c.secret) {
      EXPECT_EQ(said.find(c.secret), std::string::npos) << said;
    }
  }
  EXPECT_EQ(withoutSecret("password \"pw\" for pw rejected", "pw"), "password \"…\" for … rejected");
}

TEST_F(PostgresStore, TakesThePasswordOverTCPAndNeverSaysIt) {
  auto opened = PostgresServiceStore::open({server->passwordURL(), std::nullopt});
  ASSERT_TRUE(opened) << opened.error().reason;
  opened->reset();

  const std::string wrong = "wrong-Pw-4471";
  std::string url = server->passwordURL();
  url.replace(url.find(PostgresServer::password), std::string(PostgresServer::password).size(), wrong);
  auto refused = PostgresServiceStore::open({url, std::nullopt});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().reason.find("password authentication failed"), std::string::npos) << refused.error().reason;
  EXPECT_EQ(refused.error().reason.find(wrong), std::string::npos) << refused.error().reason;
}

}  // namespace
}  // namespace tallowmere::service
