// A start on a PostgreSQL server that is not up yet (the computer starting, the database a moment
// behind) waits for it as long as `databaseWaitSeconds` says, saying so on each try, and serves
// once it is up; past the wait, or at once when the server is up and refuses the connection itself,
// the start is refused (exit 1) saying why.
#include <gtest/gtest.h>

#include <signal.h>

#include "service/Program/ServiceConfig.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {
namespace {

const ServiceDevice databaseWaitLaptop{*base::UUID::fromText("31111111-2222-4333-8444-555555555555"), "linux",
                                       std::nullopt, std::nullopt, "Framework 13"};

constexpr const char* databaseWaitTry = "the database is not up yet (";

// The server's socket: the folder and port of the test program's server.
struct DatabaseWaitSocket {
  std::filesystem::path folder;
  std::string port;
};

DatabaseWaitSocket databaseWaitSocketOf(const std::string& connection) {
  const auto member = [&](const std::string& name) {
    const auto start = connection.find(name + "=") + name.size() + 1;
    return connection.substr(start, connection.find(' ', start) - start);
  };
  return {member("host"), member("port")};
}

struct DatabaseWaitCase {
  const char* name;
  int waitSeconds;
  // The server's socket appears in the folder the service connects to once it says it waits.
  bool comesUp;
  // The server is up and refuses the connection (a wrong password).
  bool refusesItself;
  // SIGTERM once the service says it waits.
  bool stopped;
  bool serves;
  bool saysItWaits;
};

class DatabaseWait : public ::testing::TestWithParam<DatabaseWaitCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-wait-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directory(root / "socket");
    auto server = PostgresServer::shared();
    ASSERT_TRUE(server) << server.error();
    (*server)->emptyDatabase();
    socket = databaseWaitSocketOf((*server)->socketConnection());
    wrongPassword = (*server)->passwordURL();
    wrongPassword.replace(wrongPassword.find(PostgresServer::password), std::string(PostgresServer::password).size(),
                          "not-the-password");
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  std::filesystem::path root;
  DatabaseWaitSocket socket;
  std::string wrongPassword;
};

TEST_P(DatabaseWait, AStartWaitsForAServerNotUpYetAndOnlyForOne) {
  const auto& c = GetParam();
  // A folder where the server's socket is not, until the case puts it there.
  const std::string notUpYet =
      "host=" + (root / "socket").string() + " port=" + socket.port + " dbname=tallowmere user=tallowmere";
  ServiceProcess service(root / "data");
  service.configMembers = "\"database\": \"" + (c.refusesItself ? wrongPassword : notUpYet) +
                          "\", \"databaseWaitSeconds\": " + std::to_string(c.waitSeconds);
  int tries = 0;
  service.onLine = [&](const std::string& line) {
    if (!line.starts_with(databaseWaitTry)) return;
    if (++tries == 1 && c.comesUp) {
      const auto name = ".s.PGSQL." + socket.port;
      std::filesystem::create_symlink(socket.folder / name, root / "socket" / name);
    }
    if (tries == 1 && c.stopped) ::kill(service.pid(), SIGTERM);
  };
  EXPECT_EQ(service.start(), c.serves) << service.printed();
  EXPECT_EQ(tries > 0, c.saysItWaits) << service.printed();
  if (c.serves) {
    // It serves from the database it waited for.
    EXPECT_TRUE(
        service.signUp("ada@example.org", base::bytesOf("first secret"), databaseWaitLaptop, base::UUID::random()));
    EXPECT_EQ(service.stop(), 0);
    return;
  }
  if (c.stopped) {
    // Ended as a stop ends it, not after the wait, which would end it as a failed start.
    EXPECT_EQ(service.exitStatus, std::optional(0)) << service.printed();
    EXPECT_NE(service.printed().find("tallowmere-service ended"), std::string::npos) << service.printed();
    return;
  }
  EXPECT_EQ(service.exitStatus, std::optional(1));
  EXPECT_NE(service.printed().find("tallowmere-service: the database cannot be reached: "), std::string::npos)
      << service.printed();
  EXPECT_EQ(service.printed().find("not-the-password"), std::string::npos) << service.printed();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DatabaseWait,
    ::testing::Values(DatabaseWaitCase{"ServerComesUpWhileTheStartWaits", 60, true, false, false, true, true},
                      DatabaseWaitCase{"ServerNeverUpWithinTheWait", 3, false, false, false, false, true},
                      DatabaseWaitCase{"NoWaitRefusesAtOnce", 0, false, false, false, false, false},
                      DatabaseWaitCase{"ServerUpThatRefusesIsNotWaitedFor", 60, false, true, false, false, false},
                      DatabaseWaitCase{"StopWhileTheStartWaitsEndsIt", 600, false, false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseWaitSetting, IsAWholeNumberOfSecondsUpToAnHourAndAMinuteWhenLeftOut) {
  struct Case {
    const char* members;
    std::optional<int> seconds;  // none: refused, naming the member
  };
  for (const auto& c :
       {Case{"", 60}, Case{", \"databaseWaitSeconds\": 0", 0}, Case{", \"databaseWaitSeconds\": 3600", 3600},
        Case{", \"databaseWaitSeconds\": 3601", {}}, Case{", \"databaseWaitSeconds\": -1", {}},
        Case{", \"databaseWaitSeconds\": \"60\"", {}}, Case{", \"databaseWaitSeconds\": 1.5", {}}}) {
    auto config = readServiceConfig(std::string("{\"database\": \"dbname=tallowmere\"") + c.members + "}");
    if (c.seconds) {
      ASSERT_TRUE(config) << c.members << ": " << config.error();
      EXPECT_EQ(config->databaseWaitSeconds, *c.seconds) << c.members;
    } else {
      ASSERT_FALSE(config) << c.members;
      EXPECT_EQ(config.error(), "databaseWaitSeconds must be a whole number from 0 to 3600") << c.members;
    }
  }
}

}  // namespace
}  // namespace tallowmere::service::testing
