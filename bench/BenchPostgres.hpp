#pragma once

// A PostgreSQL server of a benchmark's own: a cluster made with initdb in a folder under /tmp and
// served by postgres on a Unix socket there (no port), run as "nobody" when the benchmark runs as
// root (PostgreSQL refuses root); stopped (a fast shutdown) and removed with this object.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "service/Store/PostgresConnection.hpp"

namespace bench {

class BenchPostgres {
 public:
  BenchPostgres() {
    char pattern[] = "/tmp/tallowmere-benchpg-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directory(root_ / "socket");
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody) return;
      uid_ = nobody->pw_uid;
      gid_ = nobody->pw_gid;
      for (const auto& owned : {root_, root_ / "socket"})
        if (::chown(owned.c_str(), uid_, gid_) != 0) return;
    }
    const std::string programs = "/usr/lib/postgresql/15/bin";
    if (run({programs + "/initdb", "-D", (root_ / "data").string(), "-U", "tallowmere", "--auth-local=trust", "-E",
             "UTF8", "--locale=C", "--no-sync"}) != 0)
      return;
    // Its settings as a small server of one's own keeps them; the log goes to a file of its folder.
    server_ = spawn({programs + "/postgres", "-D", (root_ / "data").string(), "-k", (root_ / "socket").string(), "-c",
                     "listen_addresses=", "-c", "port=5432"});
    const std::string postgres = "host=" + (root_ / "socket").string() + " dbname=postgres user=tallowmere";
    for (int tries = 0; tries < 600 && tallowmere::service::postgresServerNotUpYet(postgres); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto admin = tallowmere::service::PostgresConnection::open(postgres, "tallowmere-bench");
    ready_ = admin && (*admin)->run("CREATE DATABASE tallowmere");
  }
  ~BenchPostgres() {
    if (server_ > 0) {
      ::kill(server_, SIGINT);
      ::waitpid(server_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  BenchPostgres(const BenchPostgres&) = delete;
  BenchPostgres& operator=(const BenchPostgres&) = delete;

  bool ready() const { return ready_; }
  std::string connection() const {
    return "host=" + (root_ / "socket").string() + " port=5432 dbname=tallowmere user=tallowmere";
  }
  // Drops the service's tables: the next store starts empty.
  void empty() const {
    auto admin = tallowmere::service::PostgresConnection::open(connection(), "tallowmere-bench");
    if (!admin || !(*admin)->run("DROP TABLE IF EXISTS service_rows, service_bodies, service_schema")) std::abort();
  }

 private:
  pid_t spawn(const std::vector<std::string>& arguments) const {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string log = (root_ / "log").string();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ::_exit(126);
    if (::chdir(root_.c_str()) != 0 || !::freopen(log.c_str(), "a", stdout) || !::freopen(log.c_str(), "a", stderr))
      ::_exit(124);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int run(const std::vector<std::string>& arguments) const {
    int status = 0;
    const pid_t pid = spawn(arguments);
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path root_;
  uid_t uid_ = ::geteuid();
  gid_t gid_ = ::getegid();
  pid_t server_ = -1;
  bool ready_ = false;
};

}  // namespace bench
