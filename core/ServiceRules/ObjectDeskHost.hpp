#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/ChangeFeed.hpp"
#include "core/ServiceRules/RecycledBuffers.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"

namespace tallowmere {

// What the objects and recordings desk (`RulesObjects`) is lent besides the gate and the holds:
// the data tables, the change feed's index, the storage addresses and the reads and commits the
// recordings' parts share with the rules' own transport. Everything with the gate's lock held.
class ObjectDeskHost {
 public:
  virtual RulesDataTables& dataTables() = 0;
  virtual ChangeFeed& changeFeed() = 0;
  // A replaced recording version's part buffers, for the parts of the next one.
  virtual RecycledBuffers& recycledParts() = 0;
  // Where storage addresses begin ("fake-storage://", or the front's).
  virtual const std::string& storageBase() const = 0;
  // The bytes a storage read through the address answers.
  virtual std::optional<base::Bytes> readStorage(const std::string& url) = 0;
  // Whether the parts of the share named in the part key still take PUTs.
  virtual bool sharePartsOpen(const std::string& partKey) const = 0;
  // The commit of a recording upload pending under the id; none when there is none.
  virtual std::optional<ServiceResult<std::int64_t>> commitRecording(const base::UUID& accountID,
                                                                     const base::UUID& uploadID) = 0;
  // Ends the account's uploads in parts of the file.
  virtual void dropRecordingUploads(const base::UUID& accountID, const base::UUID& fileID) = 0;

 protected:
  ~ObjectDeskHost() = default;
};

}  // namespace tallowmere
