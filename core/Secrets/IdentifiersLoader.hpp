#pragma once

#include <functional>
#include <memory>

#include "core/Secrets/Identifiers.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {

class SecretStore;

// Reads the installation's identifiers from the secret store away from the main thread, so that
// no start-up step waits on the keyring. A keyring that is locked, or that answers by starting a
// prompt nobody sees, keeps only the reading thread waiting; the program can show a window, hand
// over to a second launch and quit meanwhile. The reading thread is never joined: a loader that is
// abandoned (or destroyed) lets its result go whenever the read ends.
class IdentifiersLoader {
 public:
  using Loaded = std::function<void(const Identifiers&)>;
  // Runs a job on a thread of its own; by default a detached thread.
  using Runner = std::function<void(std::function<void()> job)>;

  // Starts the read at once. `loaded` runs once, on the main queue, unless abandoned first.
  IdentifiersLoader(std::shared_ptr<SecretStore> store, base::MainQueue& mainQueue, Loaded loaded,
                    Runner runner = detachedThread);
  ~IdentifiersLoader();
  IdentifiersLoader(const IdentifiersLoader&) = delete;
  IdentifiersLoader& operator=(const IdentifiersLoader&) = delete;

  // On the main thread. After this `loaded` never runs; never waits for the read.
  void abandon();

  static void detachedThread(std::function<void()> job);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tallowmere
