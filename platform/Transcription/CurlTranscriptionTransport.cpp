/*
 * Turns one transcription request into a blocking libcurl POST and sorts the result into a reply,
 * a time-out after upload or no reply. The order of the checks at the end decides which one the
 * caller sees.
 */
#include "platform/Transcription/CurlTranscriptionTransport.hpp"

namespace tallowmere::platform {

TransportOutcome CurlTranscriptionTransport::send(const TransportRequest& request, const Progress& progress,
                                                  std::stop_token stop) {
  const auto bodySize = static_cast<std::int64_t>(request.body.size());
  CurlCall call{request.address, request.headers, request.body, nullptr, stop};
  // Set after the request's own headers are copied in, so an entry spelled the same way is
  // replaced, not sent twice.
  call.headers["Authorization"] = "Bearer " + request.bearer;
  call.headers["Content-Type"] = request.contentType;
  call.sent = [&](std::int64_t sent) {
    // 500 of 2000 bytes reports 0.25; an empty body counts as done, which avoids dividing by zero.
    if (progress) progress(bodySize <= 0 || sent >= bodySize ? 1.0 : static_cast<double>(sent) / bodySize);
  };

  CurlResult result = performCurlCall(call, settings_);
  const bool refusedUnsent = !result.status && !result.error;
  if (refusedUnsent) return TransportNoReply{.bodyFullySent = false, .trace = std::nullopt};

  TransportTrace trace{result.sentBytes, result.error, result.metrics};
  if (result.status)
    return TransportReply{*result.status, std::move(result.body), std::move(result.headers), std::move(trace)};
  if (result.certificateRefused)
    return TransportNoReply{.bodyFullySent = false, .trace = std::move(trace), .certificateRefused = true};
  if (result.sentBytes < bodySize) return TransportNoReply{.bodyFullySent = false, .trace = std::move(trace)};
  if (result.timedOut) return TransportTimedOutAfterUpload{std::move(trace)};
  return TransportNoReply{.bodyFullySent = true, .trace = std::move(trace)};
}

}  // namespace tallowmere::platform
