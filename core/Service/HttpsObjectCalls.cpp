// The synced-object calls of the HTTPS client: uploads, rows, the change feed, tombstones,
// deletion seals, and the storage puts and reads of their bodies.

#include <algorithm>

#include "core/Service/HttpsObjectCalls.hpp"
#include "core/Service/ObjectsWire.hpp"

namespace tallowmere {

// Only opens the upload: the object's bytes are not part of this request and go to storage
// separately through putObject.
ServiceResult<StartedUpload> HttpsObjectCalls::startUpload(const std::string& accessToken, const SyncUpload& upload) {
  return https_.call<StartedUpload>("POST", objectPath(upload.kind, upload.objectID) + "/uploads",
                                    Wire::uploadStart(upload), accessToken, Wire::uploadAnswer);
}

// The upload's id in the path is all the service gets here; there is no body, so no Content-Type
// header either. The result is the revision read from the answer.
ServiceResult<std::int64_t> HttpsObjectCalls::commitUpload(const std::string& accessToken, const base::UUID& uploadID) {
  return https_.call<std::int64_t>("POST", uploadPath(uploadID) + "/commit", std::nullopt, accessToken,
                                   Wire::revisionAnswer);
}

// A DELETE that carries a JSON body: the record, the base revision, the deletion time and the
// seals travel there, while the path names only the kind and object.
ServiceResult<std::int64_t> HttpsObjectCalls::tombstone(const std::string& accessToken, SyncObjectKind kind,
                                                        const base::UUID& objectID, const base::UUID& recordID,
                                                        std::int64_t baseRevision, const std::string& deletedAt,
                                                        const std::optional<base::Bytes>& seal,
                                                        const std::vector<ShareDeletionSeal>& shareSeals) {
  return https_.call<std::int64_t>("DELETE", objectPath(kind, objectID),
                                   Wire::tombstone(recordID, baseRevision, deletedAt, seal, shareSeals), accessToken,
                                   Wire::revisionAnswer);
}

ServiceResult<std::int64_t> HttpsObjectCalls::sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                                           const base::UUID& objectID, const base::Bytes& seal,
                                                           const std::string& deletedAt) {
  return https_.call<std::int64_t>("PUT", objectPath(kind, objectID) + "/deletion-seal",
                                   Wire::deletionSeal(seal, deletedAt), accessToken, Wire::revisionAnswer);
}

ServiceResult<SyncObjectRow> HttpsObjectCalls::object(const std::string& accessToken, SyncObjectKind kind,
                                                      const base::UUID& objectID) {
  return https_.call<SyncObjectRow>("GET", objectPath(kind, objectID), std::nullopt, accessToken, Wire::rowAnswer);
}

// With after 41 and limit 100 the path ends in "changes?after=41&limit=100". Both numbers go out
// unchecked, so their range is the caller's concern.
ServiceResult<SyncChangesPage> HttpsObjectCalls::changes(const std::string& accessToken, std::int64_t after,
                                                         std::int64_t limit) {
  return https_.call<SyncChangesPage>("GET",
                                      "v1/changes?after=" + std::to_string(after) + "&limit=" + std::to_string(limit),
                                      std::nullopt, accessToken, Wire::changesAnswer);
}

// The stop reaches the transport, so a held request can be ended early. That comes back as
// unreachable, just like a network failure; a caller that must tell them apart has to look at its
// own stop source.
ServiceResult<std::int64_t> HttpsObjectCalls::awaitChanges(const std::string& accessToken, std::int64_t after,
                                                           std::int64_t waitSeconds, std::stop_token stop) {
  return https_.call<std::int64_t>(
      "GET", "v1/changes/wait?after=" + std::to_string(after) + "&wait=" + std::to_string(waitSeconds), std::nullopt,
      accessToken, Wire::revisionAnswer, std::move(stop));
}

ServiceDone HttpsObjectCalls::putObject(const base::Bytes& bytes, const std::string& url) {
  return https_.putToStorage(bytes, url, TransferKind::call);
}

// Gives three kinds of result: the bytes, an empty optional when storage answers but does not
// deliver (a 404, say), or an error. It goes through perform, so no token or client header is sent
// to the storage address.
ServiceResult<std::optional<base::Bytes>> HttpsObjectCalls::getObject(const std::string& url) {
  auto outcome =
      https_.perform(ServiceRequest{"GET", url, {}, std::nullopt, TransferKind::call, AnswerLimits::syncedObject});
  // Tested before the size, so an oversized 503 counts as unreachable, not as a bad answer.
  if (!outcome || outcome->status >= 500) return serviceUnreachable();
  // Tested before the status, so any other answer over the limit is an error here, never an empty
  // optional.
  if (outcome->bodyOverLimit) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  if (outcome->status >= 200 && outcome->status <= 299) return std::optional(std::move(outcome->body));
  return std::optional<base::Bytes>();
}

// Differs from getObject in that the caller sets the limit, and a body over it gives an empty
// optional instead of ServiceBadAnswer.
ServiceResult<std::optional<base::Bytes>> HttpsObjectCalls::getObjectUpTo(const std::string& url,
                                                                          std::int64_t mostBytes) {
  // A negative limit is raised to 0, so -5 asks for at most 0 bytes.
  ServiceRequest request{"GET", url, {}, std::nullopt, TransferKind::call, std::max<std::int64_t>(mostBytes, 0)};
  auto outcome = https_.perform(request);
  if (!outcome || outcome->status >= 500) return serviceUnreachable();
  // A refusal and an oversized body look the same to the caller; only a transport failure or a 5xx
  // is an error.
  if (outcome->status < 200 || outcome->status > 299 || outcome->bodyOverLimit) return std::optional<base::Bytes>();
  return std::optional(std::move(outcome->body));
}

}  // namespace tallowmere
