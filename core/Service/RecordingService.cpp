/*
 * Base answers for the recording calls: they report the service as unreachable without reading
 * their arguments, so a subclass may override just the calls it supports.
 */
#include "core/Service/RecordingService.hpp"

namespace tallowmere {

ServiceResult<base::UUID> RecordingService::startRecordingUpload(const std::string&, const RecordingUpload&) {
  return serviceUnreachable();
}
ServiceResult<std::vector<UploadPartAddress>> RecordingService::partAddresses(const std::string&, const base::UUID&,
                                                                              std::int64_t, std::int64_t) {
  return serviceUnreachable();
}
ServiceResult<std::vector<UploadedPart>> RecordingService::uploadedParts(const std::string&, const base::UUID&) {
  return serviceUnreachable();
}
ServiceDone RecordingService::putPart(const base::Bytes&, const std::string&) { return serviceUnreachable(); }
// Goes through the virtual putPart, so a subclass overriding only that one has its own put run
// here too. The token is never read: a stop requested beforehand still starts the put.
ServiceDone RecordingService::putPartUntilStopped(const base::Bytes& bytes, const std::string& url, std::stop_token) {
  return putPart(bytes, url);
}
ServiceDone RecordingService::abortUpload(const std::string&, const base::UUID&) { return serviceUnreachable(); }
ServiceResult<std::optional<base::Bytes>> RecordingService::getRange(const std::string&, ByteRange) {
  return serviceUnreachable();
}

}  // namespace tallowmere
