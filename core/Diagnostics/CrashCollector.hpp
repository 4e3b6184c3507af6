#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tallowmere {

class CrashPayloadSubscriber;

// At launch, every capture an earlier run left in "crash-pending/" is turned into a payload for
// the subscriber and then deleted, readable or not; the file the running handler keeps open for
// this run is left alone. Without consent the captures are deleted unread.
namespace CrashCollector {

inline constexpr const char* folderName = "crash-pending";
// Captures larger than this are no capture of ours.
inline constexpr std::uintmax_t largestCapture = 4 * 1024 * 1024;

// Answers how many reports were stored.
int collect(const std::filesystem::path& pendingFolder, const std::string& runningCaptureName,
            CrashPayloadSubscriber& subscriber);

}  // namespace CrashCollector
}  // namespace tallowmere
