#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace tallowmere::platform {

// Cuts connections that do not bring their request in time. The HTTP server reads a connection only
// as its bytes come and counts quiet time from the last byte, so a client that trickles a byte now
// and then would hold its connection (a thread and its head's memory) for as long as it likes: each
// connection here carries a deadline by which the part of the request it is reading must be in,
// and once that passes its socket is shut down, which ends the read the server is waiting in and
// closes the connection. A connection being answered carries no deadline (a long poll holds its
// answer on purpose). One thread of its own sleeps until the nearest deadline.
class SlowRequestWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // One watched connection; made by `watch`, valid until `forget`.
  struct Watched {
    int socket = -1;
    std::optional<Clock::time_point> deadline;
    bool cut = false;
  };

  SlowRequestWatch();
  // Stops the thread; every connection must have been forgotten (the server has stopped).
  ~SlowRequestWatch();
  SlowRequestWatch(const SlowRequestWatch&) = delete;
  SlowRequestWatch& operator=(const SlowRequestWatch&) = delete;

  // A connection opened on the socket, to be in by the deadline.
  Watched* watch(int socket, Clock::time_point deadline);
  // A new deadline for the connection, or none while it is being answered.
  void setDeadline(Watched* watched, std::optional<Clock::time_point> deadline);
  // The connection closed; its socket is never touched again. Called before the server closes the
  // socket, so that a cut never reaches a socket of the same number opened since.
  void forget(Watched* watched);

  // Connections cut so far, for the log and tests.
  long cuts() const;

 private:
  void run();

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::list<Watched> watched_;
  std::optional<Clock::time_point> nextWake_;
  long cuts_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tallowmere::platform
