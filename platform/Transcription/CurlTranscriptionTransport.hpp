#pragma once

#include "core/Transcription/TranscriptionTransport.hpp"
#include "platform/Transcription/CurlRequest.hpp"

namespace tallowmere::platform {

// The transcription transport over libcurl. It keeps nothing between calls; several calls may run
// at once, each on the thread that called it. Upload progress is the share of the body handed to
// the connection; an answer of any status is a reply (the client judges statuses). A call that
// times out after the whole body went out is `timedOutAfterUpload`; any other failure is `noReply`,
// telling whether the whole body had gone out.
class CurlTranscriptionTransport final : public TranscriptionTransport {
 public:
  explicit CurlTranscriptionTransport(CurlSettings settings = {}) : settings_(std::move(settings)) {}

  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token stop) override;

 private:
  CurlSettings settings_;
};

}  // namespace tallowmere::platform
