/*
 * Tests both halves of a restart after an update with real processes: the new process learns the
 * id of the one that started it, and can then wait for that one to end. The first test starts a
 * shell script that records its argument, then parses hand-made argument lists. The second holds a
 * child open on a pipe and lets it go when the test chooses.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/UUID.hpp"
#include "platform/Updates/Relaunch.hpp"
#include "testsupport/Eventually.hpp"

extern char** environ;

namespace tallowmere::platform {
namespace {

namespace fs = std::filesystem;

TEST(Relaunch, TheNewProcessIsToldWhichProcessToWaitFor) {
  const auto folder = fs::temp_directory_path() / ("relaunch-" + base::UUID::random().text());
  fs::create_directories(folder);
  const auto program = folder / "tallowmere";
  const auto seen = folder / "seen";
  // The script writes to a temporary name and renames it, so once `seen` exists it holds the whole
  // argument and the polling below can't read half of it.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen.string() << ".tmp' && mv '" << seen.string()
                         << ".tmp' '" << seen.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  ASSERT_TRUE(Relaunch::start(program));
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] { return fs::exists(seen); }));
  std::ifstream in(seen);
  const std::string argument((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(argument, "--after-update=" + std::to_string(::getpid()));
  EXPECT_FALSE(Relaunch::start(folder / "missing"));
  fs::remove_all(folder);

  std::string named = "--after-update=4242", other = "--quit-after-launch", bad = "--after-update=12x",
              one = "--after-update=1";
  char* withPid[] = {named.data(), other.data(), named.data()};
  // The valid id stands only at index 0, the program's name, which is skipped; 12x and 1 are
  // refused by their values.
  char* without[] = {named.data(), other.data(), bad.data(), one.data()};
  EXPECT_EQ(Relaunch::earlierProcess(3, withPid), 4242);
  EXPECT_FALSE(Relaunch::earlierProcess(4, without)) << "the program's own name, a malformed id and init are ignored";
}

// A real second process: the wait ends exactly when that process ends.
TEST(Relaunch, WaitingEndsWhenTheEarlierProcessEnds) {
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  // The child must not keep a write end of its own, or its read would never meet the end of the
  // input.
  posix_spawn_file_actions_addclose(&actions, input[1]);
  std::string shell = "/bin/sh", flag = "-c", script = "read line";
  char* arguments[] = {shell.data(), flag.data(), script.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, "/bin/sh", &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);

  std::atomic<bool> ended = false;
  std::thread waiter([&] {
    Relaunch::waitForEnd(child);
    ended = true;
  });
  // The child blocks on its input until the pipe closes; while it runs, the wait has not ended.
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0);
  EXPECT_FALSE(ended);
  ::close(input[1]);
  // The child has not been reaped yet, so the wait must count an exited but unreaped process as
  // ended, or this join would hang.
  waiter.join();
  EXPECT_TRUE(ended);
  // Still returns the child, which shows that `waitForEnd` leaves the reaping to the parent.
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  Relaunch::waitForEnd(child);  // gone: returns at once
}

}  // namespace
}  // namespace tallowmere::platform
