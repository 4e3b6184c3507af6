/*
 * Gives ObjectService its HTTPS form over two routes. Calls that take an access token go to the
 * service and have their JSON answers read by a Wire function; calls that take a URL go straight
 * to storage without the token. An upload crosses both: startUpload, then putObject for the bytes,
 * then commitUpload with the upload's id. Nothing here enforces that order or remembers an upload,
 * so the caller must keep the id and address.
 */
#pragma once

#include "core/Service/HttpsRequests.hpp"
#include "core/Service/ObjectService.hpp"

namespace tallowmere {

// The HTTPS calls of synced objects: uploads, rows, the change feed, tombstones, deletion seals and their storage reads
// and writes, one request each through the client's shared request step.
class HttpsObjectCalls final : public ObjectService {
 public:
  explicit HttpsObjectCalls(HttpsRequests& https) : https_(https) {}

  using ObjectService::tombstone;

  ServiceResult<StartedUpload> startUpload(const std::string& accessToken, const SyncUpload& upload) override;
  ServiceResult<std::int64_t> commitUpload(const std::string& accessToken, const base::UUID& uploadID) override;
  // Declaring this override hides any other base overload of the same name, which is why the using
  // declaration above is needed.
  ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind, const base::UUID& objectID,
                                        const base::UUID& recordID, std::int64_t baseRevision,
                                        const std::string& deletedAt, const std::optional<base::Bytes>& seal,
                                        const std::vector<ShareDeletionSeal>& shareSeals) override;
  ServiceResult<std::int64_t> sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                           const base::UUID& objectID, const base::Bytes& seal,
                                           const std::string& deletedAt) override;
  ServiceResult<SyncObjectRow> object(const std::string& accessToken, SyncObjectKind kind,
                                      const base::UUID& objectID) override;
  ServiceResult<SyncChangesPage> changes(const std::string& accessToken, std::int64_t after,
                                         std::int64_t limit) override;
  // The stop has no default here, so a caller using this class must pass one, if only an empty
  // token.
  ServiceResult<std::int64_t> awaitChanges(const std::string& accessToken, std::int64_t after, std::int64_t waitSeconds,
                                           std::stop_token stop) override;
  ServiceDone putObject(const base::Bytes& bytes, const std::string& url) override;
  ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url) override;
  ServiceResult<std::optional<base::Bytes>> getObjectUpTo(const std::string& url, std::int64_t mostBytes) override;

 private:
  // Not owned; must live longer than this object.
  HttpsRequests& https_;
};

}  // namespace tallowmere
