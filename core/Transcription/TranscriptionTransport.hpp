#pragma once

#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "base/Bytes.hpp"
#include "core/Transcription/TransportOutcome.hpp"

namespace tallowmere {

// One transcription request as the transport sends it: a POST of `body` to `address` with
// "Authorization: Bearer <bearer>", "Content-Type: <contentType>" and the extra `headers`.
struct TransportRequest {
  base::ByteView body;
  std::string contentType;
  std::string address;
  std::string bearer;
  std::map<std::string, std::string> headers;
};

// Sends one transcription request body and tells what became of it. Blocks until the call ends;
// run it off the main thread. Every failure is an outcome, never an exception; a call stopped
// through `stop` ends like any other lost connection. Statuses are not judged here.
class TranscriptionTransport {
 public:
  // The share of the body sent so far, 0…1; called on the transport's own thread.
  using Progress = std::function<void(double uploadedFraction)>;
  virtual ~TranscriptionTransport() = default;
  virtual TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token stop) = 0;
};

// The transport of an environment without a network stack: nothing is sent, so nothing answers.
class NoTranscriptionTransport final : public TranscriptionTransport {
 public:
  TransportOutcome send(const TransportRequest&, const Progress&, std::stop_token) override {
    return TransportNoReply{.bodyFullySent = false, .trace = std::nullopt};
  }
};

}  // namespace tallowmere
