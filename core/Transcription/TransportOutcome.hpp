#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "base/Bytes.hpp"

namespace tallowmere {

// What the connection reported about one transcription request.
struct TransportTrace {
  enum class NetworkProtocol { h1, h2, h3, unknown };
  struct Metrics {
    bool connected = false;
    bool proxy = false;
    NetworkProtocol networkProtocol = NetworkProtocol::unknown;
    bool responseStarted = false;
    bool operator==(const Metrics&) const = default;
  };

  std::int64_t sentBytes = 0;
  std::optional<int> error;
  std::optional<Metrics> metrics;
  bool operator==(const TransportTrace&) const = default;
};

// The outcome of sending one transcription request body.
struct TransportReply {
  int status = 0;
  base::Bytes body;
  std::map<std::string, std::string> headers;
  std::optional<TransportTrace> trace;
  bool operator==(const TransportReply&) const = default;
};
struct TransportNoReply {
  bool bodyFullySent = false;
  std::optional<TransportTrace> trace;
  // The server answered the connection with a certificate this computer does not trust: asking
  // again cannot mend it, and the person is told so rather than that it did not answer.
  bool certificateRefused = false;
  bool operator==(const TransportNoReply&) const = default;
};
struct TransportTimedOutAfterUpload {
  std::optional<TransportTrace> trace;
  bool operator==(const TransportTimedOutAfterUpload&) const = default;
};
using TransportOutcome = std::variant<TransportReply, TransportNoReply, TransportTimedOutAfterUpload>;

}  // namespace tallowmere
