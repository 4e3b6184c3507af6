// The object store's calls of HttpsServiceClient: uploads, rows, the change feed, tombstones and
// recording uploads in parts. Storage puts and range reads are in HttpsServiceClient.cpp.

#include "base/EnumText.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ObjectsWire.hpp"

namespace tallowmere {

namespace {

std::string objectCallsPath(SyncObjectKind kind, const base::UUID& objectID) {
  return "v1/objects/" + std::string(base::toText(kind)) + "/" + Wire::idText(objectID);
}

std::string uploadCallsPath(const base::UUID& uploadID) { return "v1/uploads/" + Wire::idText(uploadID); }

}  // namespace

ServiceResult<StartedUpload> HttpsServiceClient::startUpload(const std::string& accessToken,
                                                             const SyncUpload& upload) {
  return call<StartedUpload>("POST", objectCallsPath(upload.kind, upload.objectID) + "/uploads",
                             Wire::uploadStart(upload), accessToken, Wire::uploadAnswer);
}

ServiceResult<std::int64_t> HttpsServiceClient::commitUpload(const std::string& accessToken,
                                                             const base::UUID& uploadID) {
  return call<std::int64_t>("POST", uploadCallsPath(uploadID) + "/commit", std::nullopt, accessToken,
                            Wire::revisionAnswer);
}

ServiceResult<std::int64_t> HttpsServiceClient::tombstone(const std::string& accessToken, SyncObjectKind kind,
                                                          const base::UUID& objectID, const base::UUID& recordID,
                                                          std::int64_t baseRevision, const std::string& deletedAt,
                                                          const std::optional<base::Bytes>& seal,
                                                          const std::vector<ShareDeletionSeal>& shareSeals) {
  return call<std::int64_t>("DELETE", objectCallsPath(kind, objectID),
                            Wire::tombstone(recordID, baseRevision, deletedAt, seal, shareSeals), accessToken,
                            Wire::revisionAnswer);
}

ServiceResult<std::int64_t> HttpsServiceClient::sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                                             const base::UUID& objectID, const base::Bytes& seal,
                                                             const std::string& deletedAt) {
  return call<std::int64_t>("PUT", objectCallsPath(kind, objectID) + "/deletion-seal",
                            Wire::deletionSeal(seal, deletedAt), accessToken, Wire::revisionAnswer);
}

ServiceResult<SyncObjectRow> HttpsServiceClient::object(const std::string& accessToken, SyncObjectKind kind,
                                                        const base::UUID& objectID) {
  return call<SyncObjectRow>("GET", objectCallsPath(kind, objectID), std::nullopt, accessToken, Wire::rowAnswer);
}

ServiceResult<SyncChangesPage> HttpsServiceClient::changes(const std::string& accessToken, std::int64_t after,
                                                           std::int64_t limit) {
  return call<SyncChangesPage>("GET", "v1/changes?after=" + std::to_string(after) + "&limit=" + std::to_string(limit),
                               std::nullopt, accessToken, Wire::changesAnswer);
}

ServiceResult<base::UUID> HttpsServiceClient::startRecordingUpload(const std::string& accessToken,
                                                                   const RecordingUpload& upload) {
  return call<base::UUID>("POST", objectCallsPath(upload.kind, upload.fileID) + "/uploads",
                          Wire::recordingUploadStart(upload), accessToken, Wire::recordingUploadAnswer);
}

ServiceResult<std::vector<UploadPartAddress>> HttpsServiceClient::partAddresses(const std::string& accessToken,
                                                                                const base::UUID& uploadID,
                                                                                std::int64_t from, std::int64_t to) {
  return call<std::vector<UploadPartAddress>>("POST", uploadCallsPath(uploadID) + "/parts", Wire::partRange(from, to),
                                              accessToken, Wire::partAddressesAnswer);
}

ServiceResult<std::vector<UploadedPart>> HttpsServiceClient::uploadedParts(const std::string& accessToken,
                                                                           const base::UUID& uploadID) {
  return call<std::vector<UploadedPart>>("GET", uploadCallsPath(uploadID), std::nullopt, accessToken,
                                         Wire::uploadedPartsAnswer);
}

ServiceDone HttpsServiceClient::abortUpload(const std::string& accessToken, const base::UUID& uploadID) {
  return sendIgnoringAnswer("DELETE", uploadCallsPath(uploadID), std::nullopt, accessToken);
}

}  // namespace tallowmere
