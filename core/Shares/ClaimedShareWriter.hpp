#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "core/Shares/ShareRefusal.hpp"
#include "core/Shares/SharesPassRun.hpp"
#include "core/Sharing/ShareKey.hpp"

namespace tallowmere {

struct ShareReceiver;

// Makes a received share this account's own record before the service hears it is claimed: the
// transcript, each image and the details go up as new synced objects sealed under the account key
// and bound to this account, exactly as record sync sends the records made here, so that every
// computer of the account brings the record down through record sync. Only after the last commit
// is the share claimed for that record; a refused claim takes the uploads back, a claim without an
// answer leaves them and is remembered in the pass's unanswered claims.
//
// Nothing here writes a record folder or a store row; the one exception is the held deletion
// `discard` may store for a received record that nothing stands behind any more.
class ClaimedShareWriter {
 public:
  using Written = UnansweredClaim::Written;

  explicit ClaimedShareWriter(SharesPassRun& run) : run_(run) {}

  // Uploads transcript, images (in the record's order) and details, then claims. A failed seal or
  // upload takes back what went before it; a refused claim takes back everything.
  [[nodiscard]] SharesDone claimAsOwn(const ShareReceiver& record, const base::UUID& shareID,
                                      const base::Bytes& receipt, const ShareKey::Token& token);
  // Start, put, commit of one new object; the revision the commit gave it.
  [[nodiscard]] ServiceResult<std::int64_t> uploadOwn(SyncObjectKind kind, const base::UUID& objectID,
                                                      const base::UUID& recordID, const std::string& formatKind,
                                                      std::int64_t version, const base::Bytes& sealed,
                                                      const std::string& updatedAt);
  // The claim with the answer "not asked". Success forgets an unanswered claim of the share; no
  // answer (unreachable, bad answer) remembers this one; anything else leaves the memory alone.
  [[nodiscard]] SharesDone claim(const base::UUID& shareID, const base::UUID& recordID, const base::Bytes& receipt,
                                 const ShareKey::Token& token, const std::vector<Written>& written);
  // Tombstones the objects, last first, all with one deletion moment, each with this account's
  // seal when one can be made. Failures are passed over.
  void takeBack(const std::vector<Written>& written, const base::UUID& recordID);
  // Gives up a received record: takes its objects back when the record is not live here;
  // otherwise holds its deletion for the person unless a deletion is held already or proved.
  void discard(const base::UUID& recordID, const std::vector<Written>& written);

 private:
  SharesPassRun& run_;
};

}  // namespace tallowmere
