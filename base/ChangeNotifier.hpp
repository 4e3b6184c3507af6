#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace base {

class MainQueue;

// Ends an observation when destroyed (or when `cancel` is called).
class Observation {
 public:
  Observation() = default;
  Observation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Observation() { cancel(); }
  Observation(Observation&& other) noexcept : cancel_(std::move(other.cancel_)) { other.cancel_ = nullptr; }
  Observation& operator=(Observation&& other) noexcept;
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  void cancel();

 private:
  std::function<void()> cancel_;
};

// How an observable model tells the interface that it changed. Changes may be announced from
// any thread; observers are always called on the main queue, and several announcements made
// before the main queue gets to them are delivered as one.
class ChangeNotifier {
 public:
  explicit ChangeNotifier(MainQueue& mainQueue);
  ~ChangeNotifier();
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  [[nodiscard]] Observation observe(std::function<void()> observer);
  void notifyChanged();

 private:
  struct State;
  MainQueue& mainQueue_;
  std::shared_ptr<State> state_;
};

}  // namespace base
