#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tallowmere::platform {

// Starting the new version after an update. The new process is told the old one's process id and
// waits for it to end before it claims the single-instance name, so the two never both run the
// program's work.
namespace Relaunch {

inline constexpr std::string_view argument = "--after-update=";

// Starts `program` with the argument naming this process; false when it could not be started.
bool start(const std::filesystem::path& program);

// The process id an "--after-update=<pid>" argument names, if any.
std::optional<pid_t> earlierProcess(int argc, char** argv);

// Waits until the process has ended (at once when it is gone already), through a pidfd.
void waitForEnd(pid_t process);

}  // namespace Relaunch

}  // namespace tallowmere::platform
