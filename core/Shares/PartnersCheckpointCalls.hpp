#pragma once

#include <cstdint>
#include <optional>

#include "core/Shares/ShareRefusal.hpp"
#include "core/Sharing/PartnersCheckpoint.hpp"
#include "core/Store/Shares/PartnersSeen.hpp"

namespace tallowmere {

class SharesPassRun;

// Reads and raises the account's partners checkpoint (core/Sharing `PartnersCheckpoint`) through
// the object calls of the service, on the pass's queue.
class PartnersCheckpointCalls {
 public:
  explicit PartnersCheckpointCalls(SharesPassRun& run) : run_(run) {}

  struct Read {
    std::optional<PartnersCheckpoint> checkpoint;  // none: the service holds none
    std::int64_t objectRevision = 0;               // the base of the next write
    bool operator==(const Read&) const = default;
  };
  // What the service holds. An object that is not a checkpoint of this account, or does not open,
  // is unreadable, never taken as none.
  SharesResult<Read> read();
  // Brings the checkpoint up to a file this computer read or wrote; one at or past it stays. A
  // write that meets another computer's is read again.
  SharesDone raise(const PartnersSeen& seen);
  // Whether this computer has read or written a checkpoint of the account: from then on, none on
  // the service is the service's doing, never an account from before checkpoints.
  bool seenHere() const;

 private:
  SharesDone write(const PartnersCheckpoint& checkpoint, std::int64_t baseRevision);
  // Kept in the store's table of newest partners revisions, under the checkpoint's own id (no
  // account has it): the newest revision a checkpoint read or written here named.
  void noteSeen(std::int64_t partnersRevision) const;

  SharesPassRun& run_;
};

}  // namespace tallowmere
