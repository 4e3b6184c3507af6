#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tallowmere::testing {

// Many connections from one address, each making its TLS handshake and then sending its request's
// head a byte at a time, one byte a beat, never finishing it: what a client holding a server's
// connections for as long as it lets them looks like. A connection the server closes (refused as
// it is accepted, or cut) is opened again at its next beat. One thread drives them all, so that
// hundreds cost the test a thread and not hundreds.
class TricklingConnections {
 public:
  struct Settings {
    int port = 0;
    // The address they come from: any of loopback's 127.0.0.0/8, so that a client on 127.0.0.1
    // beside them comes from another.
    std::string from = "127.0.0.2";
    int connections = 300;
    std::chrono::milliseconds beat{1000};
  };

  explicit TricklingConnections(Settings settings);
  // Stops and closes every connection.
  ~TricklingConnections();
  TricklingConnections(const TricklingConnections&) = delete;
  TricklingConnections& operator=(const TricklingConnections&) = delete;

  // Connections handshaken and trickling now.
  int trickling() const { return trickling_.load(); }
  // Times the server has closed one of them so far (refused as accepted, or cut).
  long closedByServer() const { return closedByServer_.load(); }
  // Bytes of heads sent so far, over all of them.
  long bytesSent() const { return bytesSent_.load(); }

 private:
  void run();

  Settings settings_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> trickling_{0};
  std::atomic<long> closedByServer_{0};
  std::atomic<long> bytesSent_{0};
  std::thread thread_;
};

}  // namespace tallowmere::testing
