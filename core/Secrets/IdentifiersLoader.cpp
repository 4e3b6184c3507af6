#include "core/Secrets/IdentifiersLoader.hpp"

#include <mutex>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Secrets/SecretStore.hpp"

namespace tallowmere {

// What the reading thread and the main thread share. The lock is held while the result is posted,
// so that once `abandon` returns the thread can no longer reach a main queue that may be gone.
struct IdentifiersLoader::Shared {
  std::mutex lock;
  bool abandoned = false;
  base::MainQueue* mainQueue = nullptr;
  Loaded loaded;
};

IdentifiersLoader::IdentifiersLoader(std::shared_ptr<SecretStore> store, base::MainQueue& mainQueue, Loaded loaded,
                                     Runner runner)
    : shared_(std::make_shared<Shared>()) {
  shared_->mainQueue = &mainQueue;
  shared_->loaded = std::move(loaded);
  runner([shared = shared_, store = std::move(store)] {
    const auto identifiers = Identifiers::load(*store);
    std::lock_guard guard(shared->lock);
    if (shared->abandoned) return;
    shared->mainQueue->post([shared, identifiers] {
      Loaded loaded;
      {
        std::lock_guard inner(shared->lock);
        if (shared->abandoned) return;
        loaded = std::move(shared->loaded);
      }
      if (loaded) loaded(identifiers);
    });
  });
}

IdentifiersLoader::~IdentifiersLoader() { abandon(); }

void IdentifiersLoader::abandon() {
  Loaded dropped;
  {
    std::lock_guard guard(shared_->lock);
    shared_->abandoned = true;
    dropped = std::move(shared_->loaded);
  }
}

void IdentifiersLoader::detachedThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }

}  // namespace tallowmere
