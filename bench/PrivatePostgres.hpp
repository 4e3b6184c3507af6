#pragma once

// A PostgreSQL server of the benchmark's own, set as the service's tests set theirs: a cluster made
// with initdb in a folder of the run's and served by postgres on a Unix socket there, as the user
// "nobody" when the benchmark runs as root (PostgreSQL refuses root). BENCH_POSTGRES_FSYNC=on
// serves it with every commit flushed to the disk instead of the tests' fsync=off.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "service/Store/PostgresConnection.hpp"

namespace bench {

class PrivatePostgres {
 public:
  static constexpr const char* programs = "/usr/lib/postgresql/15/bin";

  // Makes and starts the server in a folder of its own under /tmp, removed with it; `ready()` says
  // whether it serves.
  PrivatePostgres() {
    char pattern[] = "/tmp/tallowmere-benchpg-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    root_ = pattern;
    uid_ = ::geteuid();
    gid_ = ::getegid();
    if (uid_ == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody) return;
      uid_ = nobody->pw_uid;
      gid_ = nobody->pw_gid;
    }
    std::filesystem::create_directories(root_ / "socket");
    for (const auto& owned : {root_, root_ / "socket"})
      if (::chown(owned.c_str(), uid_, gid_) != 0) return;
    const std::string bin = programs;
    if (run({bin + "/initdb", "-D", (root_ / "data").string(), "-U", "tallowmere", "--auth-local=trust", "-E", "UTF8",
             "--locale=C", "--no-sync", "--no-instructions"}) != 0)
      return;
    const char* fsync = std::getenv("BENCH_POSTGRES_FSYNC");
    fsyncOn_ = fsync && std::string(fsync) == "on";
    server_ = spawn({bin + "/postgres", "-D", (root_ / "data").string(), "-k", (root_ / "socket").string(), "-p",
                     std::to_string(port), "-c", "listen_addresses=", "-c", "max_connections=40", "-c",
                     "shared_buffers=16MB", "-c", "lc_messages=C", "-c", fsyncOn_ ? "fsync=on" : "fsync=off"});
    for (int attempt = 0; attempt < 600 && !ready_; ++attempt) {
      auto admin = tallowmere::service::PostgresConnection::open(connection("postgres"), "bench");
      if (admin) ready_ = static_cast<bool>((*admin)->run("CREATE DATABASE tallowmere"));
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~PrivatePostgres() {
    if (server_ > 0) {
      ::kill(server_, SIGINT);
      ::waitpid(server_, nullptr, 0);
    }
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  bool ready() const { return ready_; }
  bool fsyncOn() const { return fsyncOn_; }
  // The server's first process, whose children are its backends and its own workers.
  pid_t pid() const { return server_; }
  std::string socketFolder() const { return (root_ / "socket").string(); }
  std::string connection(const std::string& database = "tallowmere") const {
    return "host=" + socketFolder() + " port=" + std::to_string(port) + " dbname=" + database + " user=tallowmere";
  }
  static constexpr int port = 5432;

 private:
  // Starts the program as the server's user, its output thrown away, dying with this process.
  pid_t spawn(const std::vector<std::string>& arguments) const {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const char* envp[] = {"LC_ALL=C", "PATH=/usr/bin:/bin", nullptr};
    const bool asRoot = ::geteuid() == 0;
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ::_exit(126);
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    if (::chdir(root_.c_str()) != 0) ::_exit(124);
    ::execve(argv[0], argv.data(), const_cast<char* const*>(envp));
    ::_exit(127);
  }
  int run(const std::vector<std::string>& arguments) const {
    const pid_t pid = spawn(arguments);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path root_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t server_ = -1;
  bool ready_ = false;
  bool fsyncOn_ = false;
};

}  // namespace bench
