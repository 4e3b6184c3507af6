#pragma once

#include <functional>
#include <string>

#include "core/Transcription/TransportOutcome.hpp"

namespace tallowmere {

// Sends one transcription request body and tells what became of it. Blocks until the call ends;
// run it off the main thread.
class TranscriptionTransport {
 public:
  using Progress = std::function<void(double uploadedFraction)>;
  virtual ~TranscriptionTransport() = default;
  virtual TransportOutcome send(base::ByteView body, const std::string& contentType, const std::string& destination,
                                const std::string& bearer, const Progress& progress) = 0;
};

// The transport of an environment without a network stack: nothing is sent, so nothing answers.
class NoTranscriptionTransport final : public TranscriptionTransport {
 public:
  TransportOutcome send(base::ByteView, const std::string&, const std::string&, const std::string&,
                        const Progress&) override {
    return TransportNoReply{.bodyFullySent = false, .trace = std::nullopt};
  }
};

}  // namespace tallowmere
