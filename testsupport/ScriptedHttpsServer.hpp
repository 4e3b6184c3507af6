#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere::testing {

// An HTTPS server on loopback for tests of code that talks to web services. It makes its own
// self-signed certificate (for 127.0.0.1 and localhost) and writes it to `certificateFile()`, which
// the client under test is told to trust. Each connection takes the next scripted step in the
// order connections arrive and is served on a thread of its own, so a stalled one never holds up
// the next (HTTP/1.1, one request per connection, "Connection: close"); a connection beyond the
// script is answered 500. Every request read is kept.
//
// With `Connections::keptOpen` a connection serves one request after another until the client
// closes it, each request taking the next step as it arrives; a fault ends the connection.
class ScriptedHttpsServer {
 public:
  enum class Connections { closedAfterEachAnswer, keptOpen };

  struct Answer {
    int status = 200;
    std::map<std::string, std::string> headers;
    std::string body;
    // The body is sent this many times over, without ever being held whole: a large answer costs
    // the server no memory. Without its length announced the body ends when the connection does.
    std::uint64_t repeats = 1;
    bool announcesLength = true;
  };
  enum class Fault {
    stallAfterRequest,  // read the whole request, then send nothing until the client gives up
    stallWhileReading,  // stop reading the body part way (the receive buffer is small)
    dropAfterRequest,   // read the whole request, then close without an answer
  };
  struct Step {
    std::optional<Answer> answer;
    std::optional<Fault> fault;
  };
  struct Request {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case; repeated names joined with ", "
    std::vector<std::string> headerLines;        // as received, in order
    std::string body;
    bool complete = false;  // the whole body (by Content-Length) was read
    int tlsRecords = 0;     // the TLS records its bytes came in (a read takes one record at most)
  };

  explicit ScriptedHttpsServer(Connections connections = Connections::closedAfterEachAnswer);
  ~ScriptedHttpsServer();
  ScriptedHttpsServer(const ScriptedHttpsServer&) = delete;
  ScriptedHttpsServer& operator=(const ScriptedHttpsServer&) = delete;

  void answer(Answer answer) { script({std::move(answer), std::nullopt}); }
  void fault(Fault fault) { script({std::nullopt, fault}); }
  void script(Step step);

  // "https://127.0.0.1:<port>/" followed by `path`.
  std::string address(const std::string& path = "") const;
  int port() const { return port_; }
  const std::filesystem::path& certificateFile() const { return certificateFile_; }

  std::vector<Request> requests() const;
  // Connections accepted so far.
  std::size_t connectionCount() const;
  // Bytes of answer bodies the client took so far (written to the connection).
  std::uint64_t bodyBytesSent() const;
  // Waits (up to a minute) until `count` connections have been served in full.
  bool waitForServed(std::size_t count) const;
  // Waits (up to a minute) until `count` requests have been read (a stalled one included).
  bool waitForRequests(std::size_t count) const;

 private:
  struct Tls;
  void serve();
  void serveOne(int socket, std::optional<Step> step);
  Step nextStep();

  std::unique_ptr<Tls> tls_;
  std::filesystem::path certificateFile_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  Connections connectionMode_ = Connections::closedAfterEachAnswer;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::deque<Step> script_;
  std::vector<Request> requests_;
  std::size_t served_ = 0;
  std::uint64_t bodyBytesSent_ = 0;
  std::size_t accepted_ = 0;
  std::vector<std::thread> connections_;  // touched by the accepting thread only, until it ends
  std::thread thread_;
};

}  // namespace tallowmere::testing
