#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tallowmere::platform::testing {

// Starts the program `arguments[0]` (found on PATH) with both of its output streams in the file
// `log` ("/dev/null" to drop them); `environment` replaces this process's environment when given.
// Answers the new process's id, or -1 when it could not be started.
inline pid_t spawnProgram(std::vector<std::string> arguments, const std::string& log,
                          std::optional<std::vector<std::string>> environment = std::nullopt) {
  std::vector<char*> argv, envp;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (environment) {
    for (auto& e : *environment) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace tallowmere::platform::testing
