// tallowmere-service's command line, as a person at a terminal meets it: asked how it is used or
// which version it is, it says so on standard output and ends well, serving nothing and making no
// folder; a command line it does not take is refused on standard error with its usage. Its check
// (DamagedRowsTests) reads a folder that holds a service's data and makes none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/BuiltPrograms.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service {
namespace {

struct CommandLineRun {
  int exitStatus = -1;
  std::string standardOutput;
  std::string standardError;
};

// Runs the program to its end with the arguments, its home and data home in `home`.
CommandLineRun commandLineRun(const std::vector<std::string>& arguments, const std::filesystem::path& home) {
  int output[2];
  int errors[2];
  if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const char* program = TALLOWMERE_SERVICE_PROGRAM;
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  ::close(errors[1]);
  CommandLineRun run;
  // Both read as they come, so that neither pipe fills while the other is waited on.
  pollfd open[] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
  std::string* kept[] = {&run.standardOutput, &run.standardError};
  for (int left = 2; left > 0 && ::poll(open, 2, 60'000) > 0;) {
    for (int n = 0; n < 2; ++n) {
      if (open[n].fd < 0 || !open[n].revents) continue;
      char buffer[4096];
      const ssize_t count = ::read(open[n].fd, buffer, sizeof buffer);
      if (count > 0) {
        kept[n]->append(buffer, static_cast<std::size_t>(count));
      } else {
        ::close(open[n].fd);
        open[n].fd = -1;
        --left;
      }
    }
  }
  for (const auto& each : open)
    if (each.fd >= 0) ::close(each.fd);
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

TEST(ServiceCommandLineTest, UsageAndVersionArePrintedOnStandardOutputAndAWrongLineOnStandardError) {
  testsupport::TemporaryFolder home("service-command-line");
  const std::string usage = "usage: tallowmere-service [--data DIR] [--set-aside-damaged]\n";
  const std::string version = std::string("tallowmere-service ") + TALLOWMERE_SERVICE_VERSION + "\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string standardOutput;  // what it begins with
    std::string standardError;   // a part of it; empty: nothing printed there
  } cases[] = {
      {"its usage", {"--help"}, 0, usage, ""},
      {"its usage, short", {"-h"}, 0, usage, ""},
      {"its usage, with a data folder named", {"--data", (home.path() / "named").string(), "--help"}, 0, usage, ""},
      {"its version", {"--version"}, 0, version, ""},
      {"an argument it does not take", {"--verbose"}, 2, "", "unknown argument: --verbose\n" + usage},
      {"a data folder without its name", {"--data"}, 2, "", "--data needs a folder"},
      {"a backup without the copy's folder", {"backup"}, 2, "", "backup needs a folder for the copy"},
      {"a backup with an option for the copy's folder",
       {"backup", "--data", (home.path() / "named").string()},
       2,
       "",
       "backup needs a folder for the copy"},
      {"a backup of a folder that keeps no service",
       {"--data", (home.path() / "named").string(), "backup", (home.path() / "copy").string()},
       1,
       "",
       "not a data folder of tallowmere-service"},
      {"a check of a folder that holds no service",
       {"check", "--data", (home.path() / "named").string()},
       1,
       "",
       "holds no service's data"},
      {"a check with an argument it does not take", {"check", "--verbose"}, 2, "", "unknown argument: --verbose"},
  };
  for (const auto& c : cases) {
    const auto run = commandLineRun(c.arguments, home.path());
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.name << ": " << run.standardError;
    if (c.standardOutput.empty()) {
      EXPECT_EQ(run.standardOutput, "") << c.name;
    } else {
      EXPECT_TRUE(run.standardOutput.starts_with(c.standardOutput)) << c.name << ": " << run.standardOutput;
    }
    if (c.standardError.empty()) {
      EXPECT_EQ(run.standardError, "") << c.name;
    } else {
      EXPECT_NE(run.standardError.find(c.standardError), std::string::npos) << c.name << ": " << run.standardError;
    }
  }
  const auto help = commandLineRun({"--help"}, home.path());
  for (const char* told : {"--data DIR", "--set-aside-damaged", "backup COPY", "check [--data DIR]", "--version",
                           "service.json", "SIGTERM"})
    EXPECT_NE(help.standardOutput.find(told), std::string::npos) << "the usage tells of " << told;
  // Asked only how it is used, or refused, it made no folder: neither the one it was given nor its own.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "named"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "data"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "copy"));
}

}  // namespace
}  // namespace tallowmere::service
