#pragma once

// A loopback HTTPS server that reads each request's body and keeps none of it, answering every
// request with an empty 200 on a connection kept open: what an upload's measurement is put beside.
// The scripted test server keeps every request whole and reads through an 8 KiB socket buffer, as
// its fault tests need; put beside parts of 8 MiB, its run faulted in 1.6 GB and spent two thirds of
// its processor time in the kernel, and its rounds swung from 0.6 to 1.9 of each other.
//
// Where the process may run on two cores or more, the server's threads keep to the last of them and
// `OffTheSinkCore` keeps the measured side off it, as a service elsewhere would be: sharing cores,
// the scheduler now and then put the client's thread on the server's core, and a whole run went at
// half its speed.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class HttpsSinkServer {
 public:
  HttpsSinkServer();
  ~HttpsSinkServer();
  HttpsSinkServer(const HttpsSinkServer&) = delete;
  HttpsSinkServer& operator=(const HttpsSinkServer&) = delete;

  std::string address(const std::string& path = "") const;
  const std::filesystem::path& certificateFile() const;
  // The body bytes read so far, and the requests read whole and answered (each counted before its
  // answer is sent): what a benchmark checks came.
  std::uint64_t bodyBytes() const { return bodyBytes_.load(); }
  std::uint64_t answered() const { return answered_.load(); }
  // The core its threads run on; none where the process has only one.
  std::optional<int> core() const { return core_; }

 private:
  struct Tls;
  void accept();
  void serveOne(int socket);

  std::unique_ptr<Tls> tls_;
  std::optional<int> core_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> bodyBytes_{0};
  std::atomic<std::uint64_t> answered_{0};
  std::mutex lock_;
  std::vector<int> sockets_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// While it lives, the thread that made it, and every thread that one starts meanwhile (a client's
// I/O thread), run on the process's cores but the sink's; nothing changes where the sink has none.
class OffTheSinkCore {
 public:
  explicit OffTheSinkCore(const HttpsSinkServer& sink);
  ~OffTheSinkCore();
  OffTheSinkCore(const OffTheSinkCore&) = delete;
  OffTheSinkCore& operator=(const OffTheSinkCore&) = delete;

 private:
  std::vector<int> cores_;
};

}  // namespace bench
