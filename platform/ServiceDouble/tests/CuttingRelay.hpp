#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere::testing {

// A TCP relay on 127.0.0.1 between the program's client and the double's front. It passes the
// TLS bytes through unread, and when told, drops the connection that carries a given byte from
// now on in one direction, right there: the bytes before it arrive, nothing after, and both ends
// see the connection reset, as when a network goes in the middle of a transfer.
class CuttingRelay {
 public:
  enum class Direction { up, down };  // up: client to front; down: front to client

  // Starts relaying to 127.0.0.1:`targetPort` at once. Aborts the test run when it cannot listen.
  explicit CuttingRelay(int targetPort);
  // Stops listening, drops every connection and waits for their threads.
  ~CuttingRelay();
  CuttingRelay(const CuttingRelay&) = delete;
  CuttingRelay& operator=(const CuttingRelay&) = delete;

  // "https://127.0.0.1:<port>/": the front's address as seen through the relay.
  std::string address() const;

  // The connection that carries the `bytes`-th byte counted from now in `direction` is dropped
  // after passing on the bytes before it; then the next cut counts from there, and after the last
  // the relay passes everything again. A new call replaces cuts not yet made.
  void cutAfter(Direction direction, std::vector<std::int64_t> bytes);
  void cutAfter(Direction direction, std::int64_t bytes) { cutAfter(direction, std::vector{bytes}); }
  // Takes back the cuts not yet made.
  void heal() { cutAfter(Direction::up, std::vector<std::int64_t>{}); }
  // The connection that carries the `bytes`-th byte counted from now in `direction` passes the
  // bytes before it and then nothing more either way, as a network gone quiet: it is held until the
  // client gives it up (or the relay goes). Replaces cuts not yet made.
  void stallAfter(Direction direction, std::int64_t bytes);
  // Waits until a connection is held, for at most `seconds`; false if none was.
  bool waitUntilStalled(int seconds);
  // How many held connections the client has given up.
  int givenUp() const;
  // How many connections were dropped since the last `cutAfter`.
  int cuts() const;
  // Bytes passed in a direction since the relay started.
  std::int64_t passed(Direction direction) const;

 private:
  struct Cuts {
    Direction direction;
    std::vector<std::int64_t> gaps;  // the first is what is left before the next cut
    bool stall = false;              // held there rather than dropped
  };

  void accepting();
  void relaying(int client);
  // How many of `count` bytes read in `direction` may go on; fewer when the cut falls in them.
  std::size_t allowed(Direction direction, std::size_t count, bool& cutHere, bool& stallHere);
  // Holds a stalled connection until the client closes its end or the relay stops.
  void hold(int client);

  int target_;
  int listener_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::optional<Cuts> cuts_;
  int made_ = 0;
  int stalled_ = 0;
  int givenUp_ = 0;
  std::condition_variable stalledChanged_;
  std::int64_t passed_[2] = {0, 0};
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace tallowmere::testing
