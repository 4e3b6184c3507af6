#pragma once

#include <expected>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;

namespace tallowmere::platform {

class ReadHold;

// One connection to the sound server with its own event thread. Every callback of the
// connection's streams and queries runs on that thread; code on other threads takes the loop's
// lock (`Lock`) before it touches the context or a stream. The server is never spawned: when
// none runs, opening fails.
class PulseConnection {
 public:
  // Fails with the server's error code (positive), or -1 when nothing is known. `withReadHold`:
  // the connection's reading can be held back for a moment (`readHold`).
  [[nodiscard]] static std::expected<std::unique_ptr<PulseConnection>, int> open(const std::string& clientName,
                                                                                 bool withReadHold = false);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  pa_threaded_mainloop* loop() const { return loop_; }
  // Null unless opened with one.
  ReadHold* readHold() const { return readHold_.get(); }
  pa_context* context() const { return context_; }
  bool isOnLoopThread() const;
  // The connection still works (the server did not go away).
  bool isReady() const;

  // Holds the loop's lock for its lifetime.
  class Lock {
   public:
    explicit Lock(const PulseConnection& connection);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // Seconds any one wait for the server lasts at most.
  static constexpr int waitLimitSeconds = 5;
  // With the lock held: waits for a signal from the loop thread, or until `deadline` (seconds of
  // CLOCK_MONOTONIC) has passed. Answers false when the time ran out.
  bool waitUntil(double deadline) const;
  static double deadlineFromNow();

 private:
  PulseConnection() = default;
  // Declared first, so that it goes last: the loop's freeing still reports to it.
  std::unique_ptr<ReadHold> readHold_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace tallowmere::platform
