/*
 * Keeps lists of devices, the default names and the subscribed handlers in memory, all behind one
 * mutex. A test edits the devices and then calls `announce`, which runs the handlers on the test's
 * own thread; the handlers can read the new state back through the `SoundServer` methods.
 */
#pragma once

#include <map>
#include <mutex>

#include "platform/Capture/SoundServer.hpp"

namespace tallowmere::platform::testing {

// A sound server held in memory: tests set its devices and announce changes by hand.
class FakeSoundServer final : public SoundServer {
 public:
  // Open to tests without a lock, which is fine before anything subscribes. After that, edits go
  // through `change`.
  std::optional<std::string> defaultSource, defaultSink;
  std::vector<AudioDeviceFacts> sourceList, sinkList;

  std::optional<std::string> defaultSourceName() override {
    std::lock_guard guard(mutex_);
    return defaultSource;
  }
  std::optional<std::string> defaultSinkName() override {
    std::lock_guard guard(mutex_);
    return defaultSink;
  }
  std::optional<AudioDeviceFacts> source(const std::string& name) override {
    std::lock_guard guard(mutex_);
    for (const auto& device : sourceList)
      if (device.name == name) return device;
    // A default may name a device that is not listed; looking it up then ends here.
    return std::nullopt;
  }
  std::optional<AudioDeviceFacts> sink(const std::string& name) override {
    std::lock_guard guard(mutex_);
    for (const auto& device : sinkList)
      if (device.name == name) return device;
    return std::nullopt;
  }
  std::vector<AudioDeviceFacts> sources() override {
    std::lock_guard guard(mutex_);
    return sourceList;
  }

  class FakeSubscription final : public Subscription {
   public:
    // Holds a plain pointer, so the server must outlive its subscriptions.
    FakeSubscription(FakeSoundServer* server, int key) : server_(server), key_(key) {}
    ~FakeSubscription() override {
      std::lock_guard guard(server_->mutex_);
      server_->handlers_.erase(key_);
    }

   private:
    FakeSoundServer* server_;
    int key_;
  };

  std::unique_ptr<Subscription> subscribe(ChangeHandler onChange) override {
    std::lock_guard guard(mutex_);
    handlers_[next_] = std::move(onChange);
    // The key is the one just stored, and it is not used again after the subscription ends.
    return std::make_unique<FakeSubscription>(this, next_++);
  }

  // Changes the devices under the lock, as the real server changes them on its own thread.
  template <typename F>
  void change(F&& edit) {
    std::lock_guard guard(mutex_);
    // The mutex is not recursive: `edit` must touch the fields directly and not call the locking
    // methods.
    edit(*this);
  }

  void announce(SoundServerChange change) {
    std::vector<ChangeHandler> handlers;
    {
      std::lock_guard guard(mutex_);
      for (auto& [key, handler] : handlers_) handlers.push_back(handler);
    }
    // Called without the lock, on copies, because a handler that reads the server would otherwise
    // deadlock.
    for (auto& handler : handlers) handler(change);
  }

  std::size_t subscriberCount() {
    std::lock_guard guard(mutex_);
    return handlers_.size();
  }

 private:
  std::mutex mutex_;
  std::map<int, ChangeHandler> handlers_;
  int next_ = 0;
};

inline AudioDeviceFacts device(std::string name, std::uint32_t index, std::map<std::string, std::string> properties,
                               std::string portType = "", std::string portName = "") {
  AudioDeviceFacts facts;
  facts.name = std::move(name);
  facts.index = index;
  facts.properties = std::move(properties);
  facts.activePortType = std::move(portType);
  facts.activePortName = std::move(portName);
  // Tests of format changes count on these starting values.
  facts.sampleRate = 48000;
  facts.channels = 2;
  return facts;
}

}  // namespace tallowmere::platform::testing
