#include "platform/ServiceDouble/DoubleFrontCodes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/ServiceDouble/FakeService.hpp"

namespace tallowmere::platform::DoubleFrontCodes {

namespace {

void doubleFrontCodesAppend(const std::filesystem::path& file, const RulesSentCode& sent) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return;
  const std::string line = sent.email + " " + sent.code + "\n";
  [[maybe_unused]] const auto written = ::write(descriptor, line.data(), line.size());
  ::close(descriptor);
}

}  // namespace

std::string lineOf(const RulesSentCode& sent) {
  return "code for " + sent.email + " (" + sent.purpose + "): " + sent.code;
}

std::optional<std::filesystem::path> testFile() {
  // The same switch as the tests' trusted certificates: compiled in by a test build only.
#ifdef TALLOWMERE_TEST_BUILD
  const char* file = std::getenv("TALLOWMERE_TEST_DOUBLE_CODES");
  if (!file || *file != '/') return std::nullopt;
  return std::filesystem::path(file);
#else
  return std::nullopt;
#endif
}

void follow(FakeService& service, std::function<void(const RulesSentCode&)> shown,
            std::optional<std::filesystem::path> file) {
  // Codes are sent from the front's worker threads; each goes whole, in the order sent.
  auto telling = std::make_shared<std::mutex>();
  service.changeKnobs([&](DoubleKnobs& knobs) {
    knobs.codeSent = [shown = std::move(shown), file = std::move(file), telling](const RulesSentCode& sent) {
      std::lock_guard held(*telling);
      if (file) doubleFrontCodesAppend(*file, sent);
      if (shown) shown(sent);
    };
  });
}

}  // namespace tallowmere::platform::DoubleFrontCodes
