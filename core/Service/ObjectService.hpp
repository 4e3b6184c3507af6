#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServicePart.hpp"
#include "core/Service/ServiceResult.hpp"
#include "core/Service/SyncObjects.hpp"

namespace tallowmere {

// The account's synced objects: single-object uploads, rows, the change feed, tombstones,
// deletion seals, and the storage reads and writes of their bodies.
// Every call keeps `ServicePart`'s rules.
class ObjectService : public ServicePart {
 public:
  // Synced objects, the change feed, tombstones and deletion seals.
  [[nodiscard]] virtual ServiceResult<StartedUpload> startUpload(const std::string& accessToken,
                                                                 const SyncUpload& upload);
  [[nodiscard]] virtual ServiceResult<std::int64_t> commitUpload(const std::string& accessToken,
                                                                 const base::UUID& uploadID);
  [[nodiscard]] virtual ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind,
                                                              const base::UUID& objectID, const base::UUID& recordID,
                                                              std::int64_t baseRevision, const std::string& deletedAt,
                                                              const std::optional<base::Bytes>& seal,
                                                              const std::vector<ShareDeletionSeal>& shareSeals);
  [[nodiscard]] virtual ServiceResult<std::int64_t> sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                                                 const base::UUID& objectID, const base::Bytes& seal,
                                                                 const std::string& deletedAt);
  [[nodiscard]] virtual ServiceResult<SyncObjectRow> object(const std::string& accessToken, SyncObjectKind kind,
                                                            const base::UUID& objectID);
  [[nodiscard]] virtual ServiceResult<SyncChangesPage> changes(const std::string& accessToken, std::int64_t after,
                                                               std::int64_t limit);
  // The long poll of the change feed: the account's newest revision, answered as soon as it passes
  // `after` or once the service has held the request about `waitSeconds` (then it may equal
  // `after`). `stop` ends the request at once, as unreachable. A service without the route refuses
  // it with 404.
  [[nodiscard]] virtual ServiceResult<std::int64_t> awaitChanges(const std::string& accessToken, std::int64_t after,
                                                                 std::int64_t waitSeconds, std::stop_token stop);
  // To a signed storage address: no header of ours, the address alone authorises it.
  [[nodiscard]] virtual ServiceDone putObject(const base::Bytes& bytes, const std::string& url);
  // None when the storage turns the address down (expired, unknown).
  [[nodiscard]] virtual ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url);
  // As above, and none once the body grows past `mostBytes`. This default reads the whole body
  // first; a client over the network stops reading at the limit.
  [[nodiscard]] virtual ServiceResult<std::optional<base::Bytes>> getObjectUpTo(const std::string& url,
                                                                                std::int64_t mostBytes);

  // Short forms.
  [[nodiscard]] ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind,
                                                      const base::UUID& objectID, const base::UUID& recordID,
                                                      std::int64_t baseRevision, const std::string& deletedAt) {
    return tombstone(accessToken, kind, objectID, recordID, baseRevision, deletedAt, std::nullopt, {});
  }
};

}  // namespace tallowmere
