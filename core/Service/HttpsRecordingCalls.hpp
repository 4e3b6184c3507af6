/*
 * Gives RecordingService its HTTPS form. An upload starts with the service, gets its part
 * addresses there, and then sends each part straight to storage by URL without the access token.
 * No upload is remembered between calls, so the caller holds the upload id and can ask
 * uploadedParts what the service has.
 */
#pragma once

#include "core/Service/HttpsRequests.hpp"
#include "core/Service/RecordingService.hpp"

namespace tallowmere {

// The HTTPS calls of recording files in parts and ranged reads, one request each through the client's shared request
// step.
class HttpsRecordingCalls final : public RecordingService {
 public:
  explicit HttpsRecordingCalls(HttpsRequests& https) : https_(https) {}

  ServiceResult<base::UUID> startRecordingUpload(const std::string& accessToken,
                                                 const RecordingUpload& upload) override;
  ServiceResult<std::vector<UploadPartAddress>> partAddresses(const std::string& accessToken,
                                                              const base::UUID& uploadID, std::int64_t from,
                                                              std::int64_t to) override;
  ServiceResult<std::vector<UploadedPart>> uploadedParts(const std::string& accessToken,
                                                         const base::UUID& uploadID) override;
  ServiceDone putPart(const base::Bytes& bytes, const std::string& url) override;
  // Takes the stop by value, so the caller's own copy stays usable.
  ServiceDone putPartUntilStopped(const base::Bytes& bytes, const std::string& url, std::stop_token stop) override;
  ServiceDone abortUpload(const std::string& accessToken, const base::UUID& uploadID) override;
  // The upper bound is exclusive, unlike the HTTP header built from it.
  ServiceResult<std::optional<base::Bytes>> getRange(const std::string& url, ByteRange range) override;

 private:
  // A reference to the client's request step, which must outlive this object.
  HttpsRequests& https_;
};

}  // namespace tallowmere
