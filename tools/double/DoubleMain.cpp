// tallowmere-double: one service double on loopback HTTPS, for programs of debug builds to share
// as their service (two computers of one account on one machine). It keeps everything in memory
// while it runs and prints each one-time code it "e-mails". Ctrl+C or SIGTERM ends it.
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ServiceDouble/FakeService.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/DoubleFrontCodes.hpp"
#include "platform/ServiceDouble/DoubleProgram.hpp"

namespace {

using tallowmere::platform::DoubleProgramOptions;

void doubleMainSay(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The folder asked for, or a fresh private one.
std::filesystem::path doubleMainFolder(const DoubleProgramOptions& options) {
  if (options.folder) return *options.folder;
  char pattern[] = "/tmp/tallowmere-double-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("no folder for the certificate");
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto options = tallowmere::platform::readDoubleProgramArguments(arguments);
  if (!options) {
    std::fprintf(
        stderr, "tallowmere-double: %s\nusage: tallowmere-double [--port PORT] [--folder DIR] [--health-token TOKEN]\n",
        options.error().c_str());
    return 2;
  }
  // Blocked before the server's threads start, which inherit the mask, so that only the wait
  // below takes them.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  auto service = std::make_shared<tallowmere::FakeService>([] { return std::chrono::system_clock::now(); });
  tallowmere::platform::DoubleFrontCodes::follow(*service, [](const tallowmere::RulesSentCode& sent) {
    doubleMainSay(tallowmere::platform::DoubleFrontCodes::lineOf(sent));
  });
  std::unique_ptr<tallowmere::platform::DoubleFront> front;
  try {
    front = std::make_unique<tallowmere::platform::DoubleFront>(
        service,
        tallowmere::platform::DoubleFront::Place{options->port, doubleMainFolder(*options), options->healthToken});
  } catch (const std::exception& failed) {
    std::fprintf(stderr, "tallowmere-double: %s\n", failed.what());
    return 1;
  }
  doubleMainSay("tallowmere-double serves at " + front->address());
  doubleMainSay("certificate: " + front->certificateFile().string());
  doubleMainSay("programs reach it with TALLOWMERE_DOUBLE_ADDRESS=" + front->address() +
                " TALLOWMERE_DOUBLE_CERTIFICATE=" + front->certificateFile().string());

  int signal = 0;
  sigwait(&ending, &signal);
  front.reset();
  doubleMainSay("tallowmere-double ended");
  return 0;
}
