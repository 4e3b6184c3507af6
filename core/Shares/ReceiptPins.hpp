#pragma once

#include <optional>

#include "base/UUID.hpp"
#include "core/Service/ServiceShares.hpp"
#include "core/Shares/ShareRefusal.hpp"
#include "core/Shares/SharesPassRun.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

struct ShareReceipt;

// What the sender learns from the receipt a claimer left on a share it sent. The receipt opens
// only under the share's key, and the service separately says which account claimed the share;
// when both name the same account, that account is pinned to the receipt's public key, in the
// partners file and on the share's person, and the share's row keeps the account that provably
// claimed it. Every-meeting sharing between the two accounts rests on these pins.
class ReceiptPins {
 public:
  explicit ReceiptPins(SharesPassRun& run) : run_(run) {}

  // Pins the claimer of a claimed link share whose person has no sharing yet; true when it did.
  // Also records, once per share, the every-meeting ask the link carried. An account already
  // pinned to another key is logged ("share.pin_mismatch") and changes nothing. Fails with the
  // partners file's read or write and with the ask's record.
  [[nodiscard]] SharesResult<bool> pin(const SentShare& share, const ShareRow& row);
  // Fixes once the account that provably claimed the share: a standing share's from its person's
  // pin, a link share's from its receipt. Silent when it cannot tell.
  void establishOtherAccount(const ShareRow& row, const SentShare& share);
  // Adds the link's ask to the partner's agreement unless both words are given, it was made before
  // a stop, or it is there already. Nothing for an account the file does not hold.
  [[nodiscard]] SharesDone recordLinkAsk(const base::UUID& accountID, const base::UUID& shareID,
                                         const std::optional<marlowgate::Timestamp>& at);

 private:
  // The receipt of the share's row when it opens and names the claimer the service reports.
  std::optional<ShareReceipt> openedReceipt(const SentShare& share, const ShareRow& row) const;

  SharesPassRun& run_;
};

}  // namespace tallowmere
