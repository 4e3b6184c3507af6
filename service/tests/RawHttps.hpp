#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tallowmere::service::testing {

// What a server answered to bytes written as they stand: its status and body.
struct RawAnswer {
  int status = 0;
  std::string body;
  std::string head = {};  // the status line and the headers, as they came
  // Two answers are alike in their status and body: heads differ in their dates.
  bool operator==(const RawAnswer& other) const { return status == other.status && body == other.body; }
};

// How a test's failure shows an answer: its status and body, as they are compared.
inline void PrintTo(const RawAnswer& answer, std::ostream* out) { *out << answer.status << " " << answer.body; }

// Writes the request's bytes over TLS to 127.0.0.1:port as they are (a test's own malformed,
// oversized or unauthenticated requests, which no HTTP library sends), then `tail` bytes of
// filler in pieces and `end`, and reads the answer; none when no answer comes within half a minute.
std::optional<RawAnswer> rawHttps(int port, const std::string& request, std::size_t tail = 0,
                                  const std::string& end = {});

}  // namespace tallowmere::service::testing
