#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

#include "base/Bytes.hpp"
#include "core/Transcription/TransportOutcome.hpp"

namespace tallowmere::platform {

// How every request of the transcription area goes out through libcurl: https only, no redirects
// followed, no cookies, no "Expect: 100-continue", each call on a handle (and connection) of its
// own. The idle time-out is a low-speed limit (less than one byte a second for that long), never a
// bound on the whole call, so a slow upload that keeps moving is never cut off.
struct CurlSettings {
  std::chrono::seconds idleTimeout{1800};
  std::optional<std::chrono::seconds> totalTimeout;  // none: a call may take as long as it moves
  std::chrono::seconds connectTimeout{60};
  // Certificates to trust in place of the system's (tests trust their own loopback server).
  std::optional<std::filesystem::path> certificateAuthorities;
  // The one certificate trusted at the address (a service of the person's own), by its SHA-256
  // fingerprint.
  std::optional<std::string> pinnedCertificateSHA256;
};

// One call: method POST when a body is given, else GET.
struct CurlCall {
  std::string address;
  std::map<std::string, std::string> headers;
  std::optional<base::ByteView> body;
  // The body bytes handed to the connection so far; called on the calling thread, at most about
  // once per percent of the body and once when it is all out.
  std::function<void(std::int64_t sentBytes)> sent;
  std::stop_token stop;
};

struct CurlResult {
  std::optional<int> status;  // none: no HTTP answer
  base::Bytes body;
  std::map<std::string, std::string> headers;
  std::int64_t sentBytes = 0;
  std::optional<int> error;  // libcurl's code of the error that ended the call
  bool timedOut = false;
  bool certificateRefused = false;  // the connection ended on the server's certificate
  std::optional<TransportTrace::Metrics> metrics;
};

// Runs one call to its end. Header names and values that are not plain visible text (a line
// break, a control character) are refused before anything is sent, as is an address that is not
// https: the result then has no status, no error and no metrics.
CurlResult performCurlCall(const CurlCall& call, const CurlSettings& settings);

}  // namespace tallowmere::platform
