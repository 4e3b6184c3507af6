/*
 * Lists the captures in the folder except the running one, passes those within the size limit
 * through CrashCapture to the subscriber, and removes each after its turn.
 */
#include "core/Diagnostics/CrashCollector.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/Files.hpp"
#include "core/Diagnostics/CrashCapture.hpp"
#include "core/Diagnostics/CrashPayloadSubscriber.hpp"

namespace tallowmere::CrashCollector {

int collect(const std::filesystem::path& pendingFolder, const std::string& runningCaptureName,
            CrashPayloadSubscriber& subscriber) {
  std::error_code error;
  // The list is complete before the loop below removes anything, since it is unspecified whether a
  // directory iterator still shows entries removed meanwhile.
  std::vector<std::filesystem::path> captures;
  for (const auto& entry : std::filesystem::directory_iterator(pendingFolder, error))
    if (entry.path().filename() != runningCaptureName) captures.push_back(entry.path());
  std::sort(captures.begin(), captures.end());

  int stored = 0;
  for (const auto& path : captures) {
    // file_size answers the largest possible value on failure, so such a file goes unread.
    if (subscriber.allowed() && std::filesystem::is_regular_file(path, error) &&
        std::filesystem::file_size(path, error) <= largestCapture) {
      auto text = base::files::readText(path);
      auto capture = text ? CrashCapture::read(*text) : std::nullopt;
      if (capture) stored += static_cast<int>(subscriber.receive(capture->payload(), capture->endedAt()).size());
    }
    // Removal comes last, so a run that stops earlier leaves the capture for the next launch.
    std::filesystem::remove(path, error);
  }
  return stored;
}

}  // namespace tallowmere::CrashCollector
