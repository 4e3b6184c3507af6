#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/Crash/NoCoreDumps.hpp"

namespace {

// In a child of its own: the test program itself keeps its limits.
int noCoreDumpsInChild() {
  const pid_t child = ::fork();
  if (child == 0) {
    int failed = 0;
    if (!tallowmere::platform::NoCoreDumps::apply()) failed |= 1;
    rlimit limit{};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) failed |= 2;
    std::string filter;
    std::ifstream("/proc/self/coredump_filter") >> filter;
    if (std::stoul(filter, nullptr, 16) != 0) failed |= 4;
    // The portals and the sound server must still be able to tell who it is.
    if (::prctl(PR_GET_DUMPABLE) != 1) failed |= 8;
    // The hard limit went too: nothing later in the process raises it again.
    const rlimit raised{RLIM_INFINITY, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_CORE, &raised) == 0 && ::geteuid() != 0) failed |= 16;
    ::_exit(failed);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(NoCoreDumps, LeavesNoCoreOfTheProcessWhileItStaysKnownToTheDesktop) {
  EXPECT_EQ(noCoreDumpsInChild(), 0) << "bits: 1 apply failed, 2 core limit, 4 dump filter, 8 dumpable, 16 raised";
}

}  // namespace
