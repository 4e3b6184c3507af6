/*
 * Sets up a PostgreSQL server for the test program alone: it finds the installed programs, makes a
 * database cluster in a temporary folder, starts postgres on a free loopback port and creates the
 * database the tests use. shared() does this at the first call and afterwards hands out the same
 * server or the same refusal. While postgres runs, a thread reads its output into a log and tells
 * startServing when the server is ready or has ended. A test environment destroys the server after
 * the tests, which stops the process before its folder is removed.
 */
#include "service/tests/PostgresServer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "base/Files.hpp"
#include "service/Store/PostgresConnection.hpp"

namespace tallowmere::service::testing {

namespace {

// Looked for in the server's log. The C locale given to the programs keeps the message in English.
constexpr const char* postgresServerReady = "database system is ready to accept connections";

// Both must be in the same folder and executable, so initdb and postgres come from one
// installation.
bool postgresServerHasPrograms(const std::filesystem::path& folder) {
  return ::access((folder / "initdb").c_str(), X_OK) == 0 && ::access((folder / "postgres").c_str(), X_OK) == 0;
}

// Where initdb and postgres are: TALLOWMERE_POSTGRES_PROGRAMS, else Debian's folder for 15, else
// any version's, else the PATH.
std::optional<std::filesystem::path> postgresServerPrograms() {
  // Gathered in order of preference; the first folder that holds both programs is taken.
  std::vector<std::filesystem::path> candidates;
  if (const char* named = std::getenv("TALLOWMERE_POSTGRES_PROGRAMS")) candidates.emplace_back(named);
  candidates.emplace_back("/usr/lib/postgresql/15/bin");
  std::error_code failed;
  std::vector<std::filesystem::path> versions;
  // With the error code, a missing folder gives no entries instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", failed))
    versions.push_back(entry.path() / "bin");
  // Sorted through reverse iterators, so 16 comes before 15.
  std::sort(versions.rbegin(), versions.rend());
  candidates.insert(candidates.end(), versions.begin(), versions.end());
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      // In the last piece no colon is found, and substr up to npos takes all that is left.
      const auto colon = rest.find(':');
      candidates.emplace_back(std::string(rest.substr(0, colon)));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const auto& candidate : candidates)
    if (postgresServerHasPrograms(candidate)) return candidate;
  return std::nullopt;
}

// A loopback port below the system's range of outgoing ports, free when asked.
int postgresServerFreePort() {
  std::random_device seed;
  std::uniform_int_distribution<int> pick(20000, 32767);
  // The probe is closed before postgres binds the port, so another process may take it in between;
  // start() allows for that with several attempts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int port = pick(seed);
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(probe);
    if (free) return port;
  }
  return 0;
}

// Starts the program as the user, its output (both streams) into `output`, dying with this
// process. Everything the child does between fork and exec is a plain system call.
pid_t postgresServerSpawn(const std::vector<std::string>& arguments, const std::filesystem::path& folder, uid_t uid,
                          gid_t gid, int output) {
  // Built before the fork: if another thread held the allocator's lock at that moment, an
  // allocation in the child could wait for ever. The pointers lead into `arguments`, which must
  // stay unchanged until the exec.
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The whole environment of the child, so no PG variables or locale of the person running the
  // tests reach PostgreSQL.
  const char* envp[] = {"LC_ALL=C", "PATH=/usr/bin:/bin", nullptr};
  const bool asRoot = ::geteuid() == 0;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  // The parent returns here, and so does a failed fork, with -1.
  if (pid != 0) return pid;
  ::dup2(output, STDOUT_FILENO);
  ::dup2(output, STDERR_FILENO);
  // The groups go first and the user last, since a process that has given up root may no longer
  // change its groups.
  if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
  // Set after the change of user, which clears it.
  ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
  // A parent that died before the prctl call would send no signal any more; the changed parent id
  // shows it.
  if (::getppid() != parent) ::_exit(125);
  // The folder the tests were started in may be closed to the other user.
  if (::chdir(folder.c_str()) != 0) ::_exit(124);
  ::execve(argv[0], argv.data(), const_cast<char* const*>(envp));
  ::_exit(127);
}

// Ends at end of file, which comes only when no process holds the pipe's write end; the caller
// must therefore close its own copy first.
std::string postgresServerReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const auto count = ::read(fd, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

// Guards the server and the refusal below.
std::mutex postgresServerStarting;
std::unique_ptr<PostgresServer> postgresServerOne;
// Kept so that later tests fail at once with the same reason instead of each trying the whole
// start again.
std::optional<std::string> postgresServerRefusal;

// Stops the program's server once its tests are done, whether they passed or not.
class PostgresServerEnding : public ::testing::Environment {
 public:
  // Runs within the test run, before the program's static objects are destroyed.
  void TearDown() override {
    std::lock_guard held(postgresServerStarting);
    postgresServerOne.reset();
  }
};

// Registered during static initialisation, as an environment must be added before the tests run;
// GoogleTest owns and deletes it.
[[maybe_unused]] const auto* postgresServerEndingRegistered =
    ::testing::AddGlobalTestEnvironment(new PostgresServerEnding);

}  // namespace

// The lock is held through the whole start, so callers at the same time wait for one server. The
// pointer stays owned here and is good until the tests' end. After a failed start the local
// server's destructor removes what was made.
std::expected<PostgresServer*, std::string> PostgresServer::shared() {
  std::lock_guard held(postgresServerStarting);
  if (postgresServerOne) return postgresServerOne.get();
  if (postgresServerRefusal) return std::unexpected(*postgresServerRefusal);
  std::unique_ptr<PostgresServer> server(new PostgresServer());
  if (auto started = server->start(); !started) {
    postgresServerRefusal = started.error();
    return std::unexpected(started.error());
  }
  postgresServerOne = std::move(server);
  return postgresServerOne.get();
}

// The server must be gone before its folder is removed. The root is empty when the start failed
// before the folder was made, and the error code keeps the removal from throwing in a destructor.
PostgresServer::~PostgresServer() {
  stop();
  if (!root_.empty()) {
    std::error_code failed;
    std::filesystem::remove_all(root_, failed);
  }
}

std::expected<void, std::string> PostgresServer::start() {
  const auto programs = postgresServerPrograms();
  if (!programs)
    return std::unexpected(
        std::string("PostgreSQL's server programs (initdb, postgres) are not installed: install postgresql-15 "
                    "(scripts/setup.sh does), or name their folder in TALLOWMERE_POSTGRES_PROGRAMS"));
  programs_ = programs->string();
  uid_ = ::geteuid();
  gid_ = ::getegid();
  if (uid_ == 0) {
    // PostgreSQL refuses to run as root.
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
      return std::unexpected(std::string("the tests run as root and there is no user \"nobody\" to run PostgreSQL as"));
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
  }
  // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed. The
  // folder it makes is open to its owner alone, hence the change of owner below.
  char pattern[] = "/tmp/tallowmere-postgres-XXXXXX";
  if (!::mkdtemp(pattern)) return std::unexpected(std::string("no temporary folder for PostgreSQL"));
  root_ = pattern;
  std::filesystem::create_directory(root_ / "socket");
  if (!base::files::writeAtomically(root_ / "password", std::string_view(password)))
    return std::unexpected(std::string("the password file cannot be written"));
  // The data folder is not among them, as initdb makes it itself, already running as that user.
  for (const auto& owned : {root_, root_ / "socket", root_ / "password"})
    if (::chown(owned.c_str(), uid_, gid_) != 0)
      return std::unexpected("the folder cannot be handed to PostgreSQL's user: " + owned.string());

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(std::string("no pipe"));
  const pid_t initdb =
      postgresServerSpawn({programs_ + "/initdb", "-D", (root_ / "data").string(), "-U", "tallowmere", "--pwfile",
                           (root_ / "password").string(), "--auth-local=trust", "--auth-host=scram-sha-256", "-E",
                           "UTF8", "--locale=C", "--no-sync", "--no-instructions"},
                          root_, uid_, gid_, ends[1]);
  ::close(ends[1]);
  // Read to the end before the wait: a child that had filled the pipe would block, and waitpid
  // would never return.
  const std::string said = postgresServerReadAll(ends[0]);
  ::close(ends[0]);
  int status = 0;
  ::waitpid(initdb, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected("initdb failed:\n" + said);

  std::string refusals;
  // Each attempt picks another port, in case the last was taken meanwhile; the logs of all five
  // are told if none succeeds.
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto serving = startServing(postgresServerFreePort());
    if (serving) break;
    refusals += serving.error();
    if (attempt == 4) return std::unexpected("postgres did not start:\n" + refusals);
  }
  // Connects to the postgres database, which initdb makes, since the tests' own does not exist
  // yet.
  auto admin = PostgresConnection::open(
      "host=" + (root_ / "socket").string() + " port=" + std::to_string(port_) + " dbname=postgres user=tallowmere",
      "tallowmere-tests");
  if (!admin) return std::unexpected("postgres does not take a connection: " + admin.error().message);
  if (auto made = (*admin)->run("CREATE DATABASE tallowmere"); !made)
    return std::unexpected("the database cannot be made: " + made.error().message);
  return {};
}

// A server started earlier must have been stopped first: assigning to `reader_` while it is
// joinable would terminate the program. The log and both flags are cleared so that an earlier
// run's ready line does not count for this one.
std::expected<void, std::string> PostgresServer::startServing(int port) {
  port_ = port;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(std::string("no pipe"));
  {
    std::lock_guard held(lock_);
    log_.clear();
    ready_ = false;
    ended_ = false;
  }
  pid_ =
      postgresServerSpawn({programs_ + "/postgres", "-D", (root_ / "data").string(), "-k", (root_ / "socket").string(),
                           "-p", std::to_string(port_), "-c", "listen_addresses=127.0.0.1", "-c", "max_connections=40",
                           "-c", "shared_buffers=16MB", "-c", "lc_messages=C",
                           // The server lives as long as the test program and is never killed, so a
                           // commit it acknowledged outlives the service's kills without reaching the
                           // disk; flushing every commit only cost the tests' processor time.
                           "-c", "fsync=off"},
                          root_, uid_, gid_, ends[1]);
  ::close(ends[1]);
  // The thread takes over the pipe's read end and closes it.
  reader_ = std::thread([this, output = ends[0]] { readLog(output); });
  std::unique_lock held(lock_);
  // Waiting for the end as well lets a server that exits at once, for instance over a taken port,
  // be told without the two minutes' wait.
  told_.wait_for(held, std::chrono::minutes(2), [&] { return ready_ || ended_; });
  if (ready_) return {};
  const std::string log = log_;
  // Released before stop(), which joins the reader: the reader needs this lock to finish, so
  // holding it would block both.
  held.unlock();
  stop();
  return std::unexpected(log);
}

void PostgresServer::readLog(int output) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const auto count = ::read(output, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    std::lock_guard held(lock_);
    log_.append(buffer, static_cast<std::size_t>(count));
    // The whole log is searched, not just the new bytes, so a message cut between two reads is
    // still found.
    if (log_.find(postgresServerReady) != std::string::npos) ready_ = true;
    told_.notify_all();
  }
  ::close(output);
  // The output has ended, so whoever still waits for readiness is woken to see that it will not
  // come.
  std::lock_guard held(lock_);
  ended_ = true;
  told_.notify_all();
}

// The process is ended before the join, because the reader finishes only when the server's side of
// the pipe is closed. A second call does nothing; the test of pid_ also matters because kill with
// -1 would signal every process the user may reach.
void PostgresServer::stop() {
  if (pid_ > 0) {
    // A fast shutdown: the connections are ended, the server writes what it holds and exits.
    ::kill(pid_, SIGINT);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (reader_.joinable()) reader_.join();
}

// The same port and data folder, so the data is kept and connection strings given out earlier
// still hold. To be called after stop().
std::expected<void, std::string> PostgresServer::startAgain() { return startServing(port_); }

// Over the socket the cluster trusts local users, so no password is needed.
std::string PostgresServer::socketConnection() const {
  return "host=" + (root_ / "socket").string() + " port=" + std::to_string(port_) +
         " dbname=tallowmere user=tallowmere";
}

// Over TCP the cluster asks for the password by SCRAM, so this is the way to test a login with
// one.
std::string PostgresServer::passwordURL() const {
  return "postgresql://tallowmere:" + std::string(password) + "@127.0.0.1:" + std::to_string(port_) + "/tallowmere";
}

// A failed ASSERT returns from this function only: the test is marked as failed, but its caller
// goes on.
void PostgresServer::adminRun(const char* sql) const {
  auto admin = PostgresConnection::open(socketConnection(), "tallowmere-tests");
  ASSERT_TRUE(admin) << admin.error().message;
  auto ran = (*admin)->run(sql);
  ASSERT_TRUE(ran) << sql << ": " << ran.error().message;
}

// IF EXISTS lets it run before the service has made its tables, or twice in a row.
void PostgresServer::emptyDatabase() const {
  adminRun("DROP TABLE IF EXISTS service_rows, service_bodies, service_schema");
}

// With a timeout, pg_terminate_backend waits up to 60 seconds for a backend to be gone and does
// not merely signal it. The connection that runs this goes by another application name, so it does
// not end itself.
void PostgresServer::endServiceConnections() const {
  adminRun(
      "SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity WHERE application_name = 'tallowmere-service'");
}

}  // namespace tallowmere::service::testing
