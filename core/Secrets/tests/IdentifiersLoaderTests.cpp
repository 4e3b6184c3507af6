#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Secrets/IdentifiersLoader.hpp"
#include "core/Secrets/MemorySecretStore.hpp"

namespace {

using namespace tallowmere;

// A keyring whose every call waits until the test opens it, as one waits on a prompt. A call made
// on the test's own thread is noted and refused at once instead, so that a loader that reads on
// the calling thread fails the test rather than hanging it.
class GatedStore final : public SecretStore {
 public:
  explicit GatedStore(std::thread::id testThread) : testThread_(testThread) {}

  void open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  bool calledOnTestThread() const { return calledOnTestThread_; }
  MemorySecretStore inner;

  SecretResult<std::optional<base::Bytes>> read(SecretAccount account) override {
    if (!pass()) return std::unexpected(SecretFailure{SecretFailure::locked});
    return inner.read(account);
  }
  SecretResult<void> write(base::ByteView bytes, SecretAccount account) override {
    if (!pass()) return std::unexpected(SecretFailure{SecretFailure::locked});
    return inner.write(bytes, account);
  }
  SecretResult<void> remove(SecretAccount account) override {
    if (!pass()) return std::unexpected(SecretFailure{SecretFailure::locked});
    return inner.remove(account);
  }

 private:
  bool pass() {
    if (std::this_thread::get_id() == testThread_) {
      calledOnTestThread_ = true;
      return false;
    }
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return open_; });
    return true;
  }

  std::thread::id testThread_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
  std::atomic<bool> calledOnTestThread_ = false;
};

// A runner that keeps the job so that the test runs it on a thread it joins.
struct HeldJob {
  std::function<void()> job;
  IdentifiersLoader::Runner runner() {
    return [this](std::function<void()> given) { job = std::move(given); };
  }
  void runOnAnotherThread() { std::thread(job).join(); }
};

// A runner that starts the job on a thread of its own at once, as the program's does, but keeps
// the thread so that the test joins it at its end: a read still ending (the crypto library's
// per-thread state going with its thread) while the test program exits would crash that exit.
struct StartedThread {
  std::thread thread;
  IdentifiersLoader::Runner runner() {
    return [this](std::function<void()> given) { thread = std::thread(std::move(given)); };
  }
  ~StartedThread() {
    if (thread.joinable()) thread.join();
  }
};

std::shared_ptr<GatedStore> keyringHolding(const Identifiers& stored) {
  auto store = std::make_shared<GatedStore>(std::this_thread::get_id());
  for (auto [account, id] :
       {std::pair{SecretAccount::userID, stored.userID}, std::pair{SecretAccount::installID, stored.installID},
        std::pair{SecretAccount::deviceID, stored.deviceID}})
    EXPECT_TRUE(store->inner.write(base::bytesOf(id.text()), account));
  store->open();
  return store;
}

TEST(IdentifiersLoader, ReadsTheKeptIdentifiersAwayFromTheMainThreadAndHandsThemBackOnTheMainQueue) {
  const Identifiers kept{base::UUID::random(), base::UUID::random(), base::UUID::random(), false, false, true};
  auto store = keyringHolding(kept);
  base::ManualMainQueue main;
  HeldJob held;
  std::optional<Identifiers> loaded;
  IdentifiersLoader loader(
      store, main, [&](const Identifiers& ids) { loaded = ids; }, held.runner());
  ASSERT_TRUE(held.job);
  held.runOnAnotherThread();
  EXPECT_FALSE(loaded) << "only the main queue delivers";
  main.drain();
  EXPECT_EQ(loaded, kept);
  EXPECT_FALSE(store->calledOnTestThread());
}

TEST(IdentifiersLoader, AnAbandonedLoaderLetsTheReadEndWithoutDeliveringIt) {
  auto store = keyringHolding({});
  base::ManualMainQueue main;
  for (bool abandonAfterRead : {false, true}) {
    HeldJob held;
    int deliveries = 0;
    {
      IdentifiersLoader loader(
          store, main, [&](const Identifiers&) { ++deliveries; }, held.runner());
      if (abandonAfterRead) held.runOnAnotherThread();
      loader.abandon();
    }
    if (!abandonAfterRead) held.runOnAnotherThread();
    main.drain();
    EXPECT_EQ(deliveries, 0) << (abandonAfterRead ? "abandoned after the read" : "abandoned before the read");
  }
}

// The keyring never answers while the loader is made and let go: neither waits for it.
TEST(IdentifiersLoader, NeitherStartingNorAbandoningWaitsForAKeyringThatDoesNotAnswer) {
  auto store = std::make_shared<GatedStore>(std::this_thread::get_id());
  base::ManualMainQueue main;
  int deliveries = 0;
  StartedThread reading;
  {
    IdentifiersLoader loader(
        store, main, [&](const Identifiers&) { ++deliveries; }, reading.runner());
  }
  EXPECT_FALSE(store->calledOnTestThread());
  store->open();  // the read may now end, whenever it gets to run
  reading.thread.join();
  main.drain();
  EXPECT_EQ(deliveries, 0);
}

}  // namespace
