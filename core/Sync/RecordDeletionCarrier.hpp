#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/Clock.hpp"
#include "base/UUID.hpp"
#include "core/Sync/SyncStop.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class RecordStore;
class Trash;

// Carries one record deletion from the service out on this computer: copies of local changes the
// service never had are kept beside the documents, the record folder goes to the Trash, and only
// then are the record's row and its details state marked deleted. A refused move leaves all of
// that as it was, so the deletion comes again.
class RecordDeletionCarrier {
 public:
  struct Result {
    bool carried = false;  // nothing of the record is left here
    bool trashed = false;  // its folder went to the Trash in this call
    std::int64_t conflictsKept = 0;
    bool operator==(const Result&) const = default;
  };

  RecordDeletionCarrier(std::shared_ptr<RecordStore> store, std::shared_ptr<Trash> trash,
                        std::shared_ptr<marlowgate::Log> log, base::UUID deviceID,
                        std::shared_ptr<const base::Clock> clock);

  [[nodiscard]] SyncResult<Result> carryOut(const base::UUID& recordID, std::int64_t revision,
                                            const std::optional<std::string>& updatedAt);

 private:
  void markDeleted(const base::UUID& recordID, std::int64_t revision, const std::optional<std::string>& updatedAt);

  std::shared_ptr<RecordStore> store_;
  std::shared_ptr<Trash> trash_;
  std::shared_ptr<marlowgate::Log> log_;
  base::UUID deviceID_;
  std::shared_ptr<const base::Clock> clock_;
};

}  // namespace tallowmere
