#include "platform/ServiceDouble/DoubleFrontCodes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "core/ServiceDouble/FakeService.hpp"
#include "platform/App/TransportTrust.hpp"

namespace tallowmere::platform::DoubleFrontCodes {

std::optional<std::filesystem::path> testFile() {
  // The same switch as the tests' trusted certificates: compiled in by a test build only.
  if (!TransportTrust::readsTestSetting()) return std::nullopt;
  const char* file = std::getenv("TALLOWMERE_TEST_DOUBLE_CODES");
  if (!file || *file != '/') return std::nullopt;
  return std::filesystem::path(file);
}

void writeTo(FakeService& service, const std::filesystem::path& file) {
  // Codes are sent from the front's worker threads; each line goes whole.
  auto writing = std::make_shared<std::mutex>();
  service.changeKnobs([&](DoubleKnobs& knobs) {
    knobs.codeSent = [file, writing](const std::string& email, const std::string& code) {
      std::lock_guard held(*writing);
      const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (descriptor < 0) return;
      const std::string line = email + " " + code + "\n";
      [[maybe_unused]] const auto written = ::write(descriptor, line.data(), line.size());
      ::close(descriptor);
    };
  });
}

void followTestSetting(FakeService& service) {
  if (const auto file = testFile()) writeTo(service, *file);
}

}  // namespace tallowmere::platform::DoubleFrontCodes
