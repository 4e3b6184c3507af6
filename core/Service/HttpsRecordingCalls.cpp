// The recording-file calls of the HTTPS client: uploads in parts, part puts and ranged reads.

#include <string>

#include "core/Service/HttpsRecordingCalls.hpp"
#include "core/Service/ObjectsWire.hpp"

namespace tallowmere {

// Sends only the description of the file; the bytes follow part by part through putPart. The
// returned id is what the part, listing and abort calls need.
ServiceResult<base::UUID> HttpsRecordingCalls::startRecordingUpload(const std::string& accessToken,
                                                                    const RecordingUpload& upload) {
  return https_.call<base::UUID>("POST", objectPath(upload.kind, upload.fileID) + "/uploads",
                                 Wire::recordingUploadStart(upload), accessToken, Wire::recordingUploadAnswer);
}

// The bounds go to Wire::partRange as given, with no check here that `from` comes before `to`.
ServiceResult<std::vector<UploadPartAddress>> HttpsRecordingCalls::partAddresses(const std::string& accessToken,
                                                                                 const base::UUID& uploadID,
                                                                                 std::int64_t from, std::int64_t to) {
  return https_.call<std::vector<UploadPartAddress>>("POST", uploadPath(uploadID) + "/parts", Wire::partRange(from, to),
                                                     accessToken, Wire::partAddressesAnswer);
}

// Uses the bare upload path, the same one abortUpload deletes; only the method tells the two
// apart.
ServiceResult<std::vector<UploadedPart>> HttpsRecordingCalls::uploadedParts(const std::string& accessToken,
                                                                            const base::UUID& uploadID) {
  return https_.call<std::vector<UploadedPart>>("GET", uploadPath(uploadID), std::nullopt, accessToken,
                                                Wire::uploadedPartsAnswer);
}

ServiceDone HttpsRecordingCalls::abortUpload(const std::string& accessToken, const base::UUID& uploadID) {
  return https_.sendIgnoringAnswer("DELETE", uploadPath(uploadID), std::nullopt, accessToken);
}

// Cannot be stopped once begun, since putToStorage falls back to an empty stop token.
ServiceDone HttpsRecordingCalls::putPart(const base::Bytes& bytes, const std::string& url) {
  return https_.putToStorage(bytes, url, TransferKind::part);
}

// The same put as putPart, but a stop ends it under way and is reported as unreachable, so the
// part must not be counted as stored.
ServiceDone HttpsRecordingCalls::putPartUntilStopped(const base::Bytes& bytes, const std::string& url,
                                                     std::stop_token stop) {
  return https_.putToStorage(bytes, url, TransferKind::part, std::move(stop));
}

// Reads the bytes from range.lower up to but not including range.upper. The caller gets exactly
// that many bytes or none: a short or refused read is an empty optional, a transport failure or
// 5xx an error.
ServiceResult<std::optional<base::Bytes>> HttpsRecordingCalls::getRange(const std::string& url, ByteRange range) {
  // An empty or reversed range has no bytes to read and no header that could ask for them.
  if (range.lower < 0 || range.upper <= range.lower) return std::optional<base::Bytes>();
  // Cannot overflow, as the check above leaves 0 <= lower < upper.
  const std::int64_t length = range.upper - range.lower;
  // The Range header counts its last byte in, hence the -1: lower 100 and upper 200 give
  // "bytes=100-199" and a length of 100, which is also the answer's size limit.
  ServiceRequest request{"GET",
                         url,
                         {{"Range", "bytes=" + std::to_string(range.lower) + "-" + std::to_string(range.upper - 1)}},
                         std::nullopt,
                         TransferKind::part,
                         length};
  auto outcome = https_.perform(request);
  if (!outcome || outcome->status >= 500) return serviceUnreachable();
  // A 2xx alone is not enough. If the file ends at byte 150, a read of 100 to 200 brings 50 bytes
  // and is rejected, and a server that ignores the header and sends a longer whole file fails on
  // the limit or the size.
  const bool exact = outcome->status >= 200 && outcome->status <= 299 && !outcome->bodyOverLimit &&
                     static_cast<std::int64_t>(outcome->body.size()) == length;
  if (!exact) return std::optional<base::Bytes>();
  return std::optional(std::move(outcome->body));
}

}  // namespace tallowmere
