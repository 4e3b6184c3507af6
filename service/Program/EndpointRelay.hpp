#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/ServiceRules/TranscriptionRelay.hpp"

namespace tallowmere::service {

// The speech-to-text endpoint a service forwards transcription parts to, and the owner's key.
struct TranscriptionEndpoint {
  std::string address;  // "https://…/": parts go to "<address>v1/audio/transcriptions"
  std::string key;
  // Certificates to trust in place of the system's.
  std::optional<std::filesystem::path> certificateAuthorities;
  // A call that moves no byte for this long is given up (a long part takes the endpoint a while).
  std::chrono::seconds idle{300};
  std::chrono::seconds connect{30};
};

// Forwards each part's multipart body, as the client made it, to an OpenAI-compatible endpoint with
// the owner's key over libcurl: https only, no redirect, no cookie, no trace (the request carries
// the key). The answer is kept up to `mostAnswerBytes`; past that it is a failed answer (502). A
// body whose first line names no multipart boundary is never sent (400). Keeps nothing between
// calls; several calls may run at once, each on the thread that called it.
class EndpointRelay final : public TranscriptionRelay {
 public:
  static constexpr std::size_t mostAnswerBytes = std::size_t{8} << 20;

  explicit EndpointRelay(TranscriptionEndpoint endpoint);
  TransportOutcome relay(base::ByteView body, std::stop_token stop) override;
  // The decoded length of the audio in the body's one "file" part, the part the endpoint
  // transcribes: never the length its own header claims. None for a body of no such part, of more
  // than one file, or whose audio does not decode.
  std::optional<std::int64_t> secondsOf(base::ByteView body) override;

  // "multipart/form-data; boundary=<b>" for a body whose first line is "--<b>", the boundary being
  // 1 to 70 letters, digits and "-_.+"; none otherwise.
  static std::optional<std::string> multipartContentType(base::ByteView body);
  // The content of the body's one part named "file" that carries a file name; none when there is
  // not exactly one part with a file name, or the body is not multipart as its first line says.
  static std::optional<base::ByteView> filePart(base::ByteView body);

 private:
  TranscriptionEndpoint endpoint_;
};

}  // namespace tallowmere::service
